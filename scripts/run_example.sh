#!/usr/bin/env bash
# Builds the programs (Release) and runs the main example: a whole linear-scan
# image of a fetus phantom with nonlinear propagation, merged into its B-mode
# picture. Pass another example's name (sectorial, phased_plane_wave, psf) to run it instead.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target echosim rfstitch psfbench phantomgen
exec "examples/${1:-linear}/run.sh"
