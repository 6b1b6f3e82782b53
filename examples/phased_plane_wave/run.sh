#!/usr/bin/env bash
# Phased array transmitting 21 plane waves steered over +-15 degrees into a
# grid of point targets; each direction propagates its own field and keeps
# one plane-wave beamformed trace per element position (48 channels a line).
source "$(dirname "$0")/../common.sh"
start_example phased_plane_wave
phantomgen --phantom Grid --density 5 --beta Homogeneous --value 3.5
simulate_image --scatterers scatterers.bin --nonlinearity beta.bin
