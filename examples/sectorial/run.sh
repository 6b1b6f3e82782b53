#!/usr/bin/env bash
# Curved array of 40 mm radius imaging a cyst phantom (echo-free cysts, bright
# inclusions, point targets): 96 lines; every line rotates the phantom into
# its own frame and reads the one transmitted field of the homogeneous medium.
source "$(dirname "$0")/../common.sh"
start_example sectorial
phantomgen --phantom Cyst --density 10 --beta Homogeneous --value 3.5
simulate_image --scatterers scatterers.bin --nonlinearity beta.bin
