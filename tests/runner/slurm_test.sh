#!/usr/bin/env bash
# The image runner's SLURM mode on a one-node cluster started here
# (scripts/slurm_cluster.sh, as root): a tiny image computed as a job array,
# chunks of lines per task, equals byte for byte the one the runner computes
# on this machine; a failing line cancels the merge and is named. The cluster
# is stopped at the end. Exits 77 (skipped) with the reason when the cluster
# cannot run here.
# Usage: tests/runner/slurm_test.sh [build directory, default build/]
source "$(dirname "$0")/case.sh"

cluster=$repo/scripts/slurm_cluster.sh
status=0
"$cluster" start 2>cluster.err || status=$?
if [ "$status" -ne 0 ]; then
  echo "$(basename "$0" .sh): skipped, the SLURM cluster cannot run here: $(tail -n 1 cluster.err)"
  exit 77
fi
# A cluster that was already up is left running.
has cluster.err "already running" || trap '"$cluster" stop 2>/dev/null; rm -rf "$case_dir"' EXIT
export SLURM_CONF=${ECHOSIM_SLURM_DIR:-/tmp/echosim-slurm}/slurm.conf

write_scatterers scatterers.bin 1
write_beta homogeneous.bin 4.3 4.3
write_beta layered.bin 3.5 9
write_settings linear.txt 0

# Shared field (a field job, then the array) and one field per line (the array alone).
while read -r map submitted; do
  options=(--path linear.txt --scatterers scatterers.bin --nonlinearity "$map.bin")
  "$runner" --bin "$bin" "${options[@]}" --dest_path "$map-local" >/dev/null 2>&1
  status=0
  "$runner" --bin "$bin" --slurm --wait --lines-per-task 3 --time 5 --mem 300M "${options[@]}" \
    --dest_path "$map-slurm" >run.out 2>run.err || status=$?
  check "$map: SLURM run succeeds" test "$status" = 0
  check "$map: submitted $submitted" grep -qE "submitted $submitted" run.err
  check "$map: same merged bytes as the local run" cmp -s "$map-slurm/tiny_merge.nlrf" "$map-local/tiny_merge.nlrf"
  check "$map: B-mode picture written" test -s "$map-slurm/tiny_merge.mhd"
done <<'CASES'
homogeneous field job [0-9]+ \(line 1\), line jobs [0-9]+ \(7 lines in 3 tasks\), merge job [0-9]+$
layered line jobs [0-9]+ \(8 lines in 3 tasks\), merge job [0-9]+$
CASES

# A failing line: the merge job is cancelled and the run fails naming the line.
failing_programs failing 5
status=0
"$runner" --bin failing --slurm --wait --path linear.txt --scatterers scatterers.bin \
  --nonlinearity layered.bin --dest_path broken >run.out 2>run.err || status=$?
check "failing line: status 1" test "$status" = 1
check "failing line: named with its log" has run.err "line 5 failed, see $case_dir/broken/tiny_run/line_005.log"
check "failing line: no merged image" test ! -e broken/tiny_merge.nlrf

finish
