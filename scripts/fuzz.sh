#!/usr/bin/env bash
# Builds the libFuzzer targets of the readers and command lines (clang, with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each for a bounded
# time, starting from its seed corpus in fuzz/corpus/<target>/.
#
#   scripts/fuzz.sh [seconds per target (default 60)] [target ...]
#
# Prints, per target, the executions and the time it ran; a target that finds
# a crash, a leak, a hang (over 10 s on one input) or an allocation over 2 GB
# leaves the input in build-fuzz/findings/ and the script ends non-zero.
# Inputs found along the way go to build-fuzz/corpus/<target>/ and are taken
# up again by the next run. ECHOSIM_FUZZ_CMAKE_ARGS adds configure arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=build-fuzz

./scripts/install_deps.sh
# Debian's clang and the runtime that holds libFuzzer, when missing.
missing=()
for p in clang libclang-rt-14-dev; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

# shellcheck disable=SC2086 # the extra arguments are words on purpose
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DECHOSIM_FUZZ=ON -DECHOSIM_SANITIZE=ON \
  -DECHOSIM_TESTS=OFF ${ECHOSIM_FUZZ_CMAKE_ARGS:-} >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for seeds in fuzz/corpus/*/; do
    targets+=("$(basename "$seeds")")
  done
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

mkdir -p "$build/findings" "$build/logs"
failed=0
printf '%-30s %12s %8s  %s\n' target executions seconds result
for target in "${targets[@]}"; do
  binary=$build/fuzz/$target
  [ -x "$binary" ] || binary=$build/$target
  mkdir -p "$build/corpus/$target"
  log=$build/logs/$target.log
  status=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/findings/$target-" \
    "$build/corpus/$target" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 \2/p' "$log")
  if [ "$status" -eq 0 ] && [ -n "$runs" ]; then
    result=clean
  else
    result="FAILED (status $status), see $log"
    runs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')" -"
    failed=1
  fi
  read -r executions time <<<"$runs"
  printf '%-30s %12s %8s  %s\n' "$target" "${executions:--}" "${time:--}" "$result"
done
exit "$failed"
