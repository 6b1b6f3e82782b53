#!/usr/bin/env bash
# PSF-based synthesis: echosim images eight unit reflectors on the probe axis
# (the PSF image "phantom_img_8frames_psf.nlrf"), then psfbench cuts eight
# depth-dependent PSFs out of it and spreads a cyst phantom
# ("cyst_scatterers.bin") over their depth zones. For comparison the same
# phantom is then imaged line by line by echosim.
source "$(dirname "$0")/../common.sh"
start_example psf
phantomgen --phantom Axial --density 8 --scatterers reflectors.bin
phantomgen --phantom Cyst --density 10 --scatterers cyst_scatterers.bin --beta Homogeneous --value 3.5
simulate_image --scatterers reflectors.bin --nonlinearity beta.bin >/dev/null
mv nlrf_file/psf_merge.nlrf phantom_img_8frames_psf.nlrf
rm -f nlrf_file/*.nlrf

start=$EPOCHREALTIME
"$bin/psfbench"
psf_seconds=$(awk "BEGIN { print $EPOCHREALTIME - $start }")
echo "PSF-based image: $work/nlrf_file/psf.nlrf (${psf_seconds} s)"

start=$EPOCHREALTIME
simulate_image --scatterers cyst_scatterers.bin --nonlinearity beta.bin
full_seconds=$(awk "BEGIN { print $EPOCHREALTIME - $start }")
echo "Line-by-line image of the same phantom: ${full_seconds} s"
