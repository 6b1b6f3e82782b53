#!/usr/bin/env bash
# Linear scan of a fetus phantom in tissue with nonlinearity (beta 4.3) and
# attenuation: 96 lines, GASM propagation, spatial-impulse-response echoes.
source "$(dirname "$0")/../common.sh"
start_example linear
make_media Fetus 30 scatterers.bin
make_media beta 4.3 beta.bin
run_lines_sharing_field --scatterers scatterers.bin --nonlinearity beta.bin
stitch
