# Shared steps of the example scripts (sourced, not run).
# An example runs in out/<name>/ at the top of the repository: it copies its
# settings there, builds its media with phantomgen, computes every RF line with
# one echosim process per line (as many at a time as there are cores) and
# merges the lines with rfstitch into the image and its B-mode pictures.
# ECHOSIM_BUILD_DIR (default build/) names the build with the programs,
# ECHOSIM_OUT_DIR (default out/) where the examples run.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=$(cd "${ECHOSIM_BUILD_DIR:-$repo/build}" && pwd)
out=${ECHOSIM_OUT_DIR:-$repo/out}
jobs=$(nproc)

# start_example <name>: fresh working directory with the example's settings.
start_example() {
  work=$out/$1
  rm -rf "$work"
  mkdir -p "$work/nlrf_file" "$work/logs"
  cp "$repo/examples/$1/save_settings.txt" "$work/"
  cd "$work"
  nb_lines=$(sed -n 11p save_settings.txt | cut -d' ' -f1)
  echo "== example $1: $nb_lines lines in $work"
}

# phantomgen <options of phantomgen>: media sized from this example's settings.
phantomgen() {
  "$bin/phantomgen" --setting save_settings.txt "$@"
}

# run_line <settings file> <line> <echosim options...>: one line, its console in logs/.
run_line() {
  local settings=$1 line=$2
  shift 2
  "$bin/echosim" --path "$settings" --i_line "$line" "$@" >"logs/line_$(printf %03d "$line").log" 2>&1 ||
    { echo "line $line failed, see $work/logs/line_$(printf %03d "$line").log"; return 1; }
}
export -f run_line

# run_lines <settings file> <first line> <echosim options...>: lines first..nb_lines in parallel.
run_lines() {
  local settings=$1 first=$2
  shift 2
  [ "$first" -le "$nb_lines" ] || return 0
  export bin work
  seq "$first" "$nb_lines" | xargs -P "$jobs" -I{} bash -c 'run_line "$@"' _ "$settings" {} "$@"
}

# run_lines_sharing_field <echosim options...>: in a homogeneous medium every
# parallel line has the same transmitted field, so line 1 propagates it and
# saves it (field_000.bin) and the other lines read it back.
run_lines_sharing_field() {
  run_line save_settings.txt 1 "$@"
  sed '32s/^1 /0 /' save_settings.txt >reuse_settings.txt
  run_lines reuse_settings.txt 2 "$@"
}

# stitch [rfstitch options]: merged image and B-mode pictures (MetaImage pair
# and PNG) in nlrf_file/.
stitch() {
  "$bin/rfstitch" --setting save_settings.txt --mhd --png "$@"
  local image
  image=$work/nlrf_file/$(sed -n 36p save_settings.txt | cut -d' ' -f1)_merge
  echo "RF image: $image.nlrf"
  echo "B-mode picture: $image.mhd (MetaImage) and $image.png"
}
