# Shared steps of the example scripts (sourced, not run).
# An example runs in out/<name>/ at the top of the repository: it copies its
# settings there, builds its media with phantomgen and computes its image with
# the image runner (scripts/simulate_image.sh): one echosim process per line,
# as many at a time as there are cores, one shared transmitted field when the
# medium is homogeneous, then the merged image and its B-mode pictures
# (MetaImage pair and PNG) in nlrf_file/, each line's console in
# nlrf_file/<image>_run/. ECHOSIM_BUILD_DIR (default build/) names the build
# with the programs, ECHOSIM_OUT_DIR (default out/) where the examples run.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=$(cd "${ECHOSIM_BUILD_DIR:-$repo/build}" && pwd)
out=${ECHOSIM_OUT_DIR:-$repo/out}

# start_example <name>: fresh working directory with the example's settings.
start_example() {
  work=$out/$1
  rm -rf "$work"
  mkdir -p "$work"
  cp "$repo/examples/$1/save_settings.txt" "$work/"
  cd "$work"
  echo "== example $1: $(sed -n 11p save_settings.txt | cut -d' ' -f1) lines in $work"
}

# phantomgen <options of phantomgen>: media sized from this example's settings.
phantomgen() {
  "$bin/phantomgen" --setting save_settings.txt "$@"
}

# simulate_image <echosim options...>: every line of the example's image,
# merged with its pictures; the runner prints the names of the files.
simulate_image() {
  "$repo/scripts/simulate_image.sh" --bin "$bin" --png --path save_settings.txt "$@"
}
