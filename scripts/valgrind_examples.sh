#!/usr/bin/env bash
# Runs one line of every bundled example under valgrind memcheck: the
# example's media (phantomgen, as its run.sh makes them), its first RF line
# (echosim with the options its run.sh gives) and the merge of that line with
# both pictures (rfstitch --mhd --png on a one-line copy of the settings).
# Any invalid access, use of an undefined value or leak ends the script
# non-zero; valgrind's report of each program is in out/valgrind/<example>/logs/.
# scripts/valgrind_examples.supp holds the one suppression: the blocks of
# FFTW's worker-thread pool, which lives as long as the process.
#
#   scripts/valgrind_examples.sh [example ...]     (default: every example)
#
# ECHOSIM_BUILD_DIR (default build/) names a Release build of the programs.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${ECHOSIM_BUILD_DIR:-$repo/build}" && pwd)
command -v valgrind >/dev/null || {
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y valgrind
}

examples=("$@")
if [ ${#examples[@]} -eq 0 ]; then
  for settings in "$repo"/examples/*/save_settings.txt; do
    examples+=("$(basename "$(dirname "$settings")")")
  done
fi

# memcheck <program> <arguments...>: the program under valgrind, its report in logs/.
memcheck() {
  local program=$1
  shift
  valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect,possible \
    --errors-for-leak-kinds=definite,indirect,possible --error-exitcode=99 \
    --suppressions="$repo/scripts/valgrind_examples.supp" \
    --log-file="logs/$program.valgrind.log" "$bin/$program" "$@" >>"logs/$program.log" 2>&1 ||
    { echo "  $program: FAILED (status $?), see $PWD/logs/$program.valgrind.log"; return 1; }
  echo "  $program: clean ($(grep -o 'ERROR SUMMARY: .*' "logs/$program.valgrind.log"))"
}

# The example's own steps, as its run.sh writes them.
phantomgen() { memcheck phantomgen --setting save_settings.txt "$@"; }

failed=0
for example in "${examples[@]}"; do
  script=$repo/examples/$example/run.sh
  work=$repo/out/valgrind/$example
  rm -rf "$work"
  mkdir -p "$work/nlrf_file" "$work/logs"
  cp "$repo/examples/$example/save_settings.txt" "$work/"
  echo "== $example"
  (
    cd "$work"
    status=0
    # Media: every phantomgen line of the example.
    while read -r line; do
      eval "$line" || status=1
    done < <(grep -E '^phantomgen ' "$script")
    # Line 1 with the echosim options of the example's first image
    # ("simulate_image options... [>redirection]").
    read -r -a words < <(grep -E '^simulate_image ' "$script" | head -1 | sed 's/[<>].*//')
    options=("${words[@]:1}")
    memcheck echosim --path save_settings.txt --i_line 1 "${options[@]}" || status=1
    sed '11s/^[0-9]*/1/' save_settings.txt >one_line_settings.txt
    memcheck rfstitch --setting one_line_settings.txt --mhd --png || status=1
    exit "$status"
  ) || failed=1
done
exit "$failed"
