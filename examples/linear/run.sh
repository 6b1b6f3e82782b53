#!/usr/bin/env bash
# Linear scan of a fetus phantom in tissue with nonlinearity (beta 4.3) and
# attenuation: 96 lines, GASM propagation, spatial-impulse-response echoes.
source "$(dirname "$0")/../common.sh"
start_example linear
phantomgen --phantom Fetus --density 30 --beta Homogeneous --value 4.3
simulate_image --scatterers scatterers.bin --nonlinearity beta.bin
