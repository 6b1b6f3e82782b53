#!/usr/bin/env bash
# Curved array of 40 mm radius imaging a cyst phantom (echo-free cysts, bright
# inclusions, point targets): 96 lines; every line rotates the phantom into
# its own frame and reads the one transmitted field of the homogeneous medium.
source "$(dirname "$0")/../common.sh"
start_example sectorial
make_media Cyst 10 scatterers.bin
make_media beta 3.5 beta.bin
run_lines_sharing_field --scatterers scatterers.bin --nonlinearity beta.bin
stitch
