#!/usr/bin/env bash
# Phased array transmitting 21 plane waves steered over +-15 degrees into a
# grid of point targets; each direction propagates its own field and keeps
# one plane-wave beamformed trace per element position (48 channels a line).
source "$(dirname "$0")/../common.sh"
start_example phased_plane_wave
make_media Grid 5 scatterers.bin
make_media beta 3.5 beta.bin
run_lines save_settings.txt 1 --scatterers scatterers.bin --nonlinearity beta.bin
stitch
