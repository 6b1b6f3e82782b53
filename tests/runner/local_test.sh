#!/usr/bin/env bash
# The image runner on this machine, on tiny images: its merged file equals the
# one of a single echosim process computing every line; it shares line 1's
# field exactly when the medium is homogeneous and the scan not a phased
# array; it resumes, starts over on changed inputs, names a failing line and
# refuses bad command lines and runs that echosim refuses.
# Usage: tests/runner/local_test.sh [build directory, default build/]
source "$(dirname "$0")/case.sh"

write_scatterers scatterers.bin 1
write_beta homogeneous.bin 4.3 4.3
write_beta layered.bin 3.5 9

run() { "$runner" --bin "$bin" "$@" >run.out 2>run.err; }
same_image() { cmp -s "$1/tiny_merge.nlrf" "$2/tiny_merge.nlrf"; }
shared() { [ -f "$1/tiny_run/field_000.bin" ]; }

# Scan type, map, whether line 1's field is shared.
while read -r name scan map share; do
  write_settings "$name.txt" "$scan"
  sequential "$name.txt" "$name-seq" --scatterers scatterers.bin --nonlinearity "$map"
  cp "$name.txt" "$name.before"
  check "$name: the runner succeeds" run --jobs 2 --path "$name.txt" --scatterers scatterers.bin \
    --nonlinearity "$map" --dest_path "$name"
  check "$name: same merged bytes as one echosim process" same_image "$name" "$name-seq"
  check "$name: B-mode picture written" test -s "$name/tiny_merge.mhd"
  if [ "$share" = yes ]; then
    check "$name: line 1's field shared" shared "$name"
  else
    check "$name: every line propagates its field" eval '! shared "$name"'
  fi
  check "$name: settings file unchanged" cmp -s "$name.txt" "$name.before"
done <<'CASES'
linear 0 homogeneous.bin yes
sectorial 1 homogeneous.bin yes
layered 0 layered.bin no
phased 2 homogeneous.bin no
CASES

# Resume: a truncated and a missing line are computed again, the others kept;
# line 1 again too when the field it shares is gone.
truncate -s 100 linear/tiny_line005.nlrf
rm linear/tiny_line006.nlrf linear/tiny_run/field_000.bin
touch -d '2000-01-01' linear/tiny_line001.nlrf linear/tiny_line002.nlrf
check "resume: succeeds" run --png --dynamic-range 50 --path linear.txt --scatterers scatterers.bin \
  --nonlinearity homogeneous.bin --dest_path linear
check "resume: complete lines kept" has run.err "6 of 8 lines already complete"
check "resume: line 2 not computed again" test "$(stat -c %Y linear/tiny_line002.nlrf)" = "$(date -d 2000-01-01 +%s)"
check "resume: line 1 computed again for its field" test "$(stat -c %Y linear/tiny_line001.nlrf)" != "$(date -d 2000-01-01 +%s)"
check "resume: same merged bytes" same_image linear linear-seq
check "resume: PNG picture asked and written" test -s linear/tiny_merge.png

# Changed inputs: every line is computed again.
write_scatterers scatterers.bin 2
sequential linear.txt linear-seq2 --scatterers scatterers.bin --nonlinearity homogeneous.bin
check "changed inputs: succeeds" run --path linear.txt --scatterers scatterers.bin \
  --nonlinearity homogeneous.bin --dest_path linear
check "changed inputs: no line kept" eval '! has run.err "already complete"'
check "changed inputs: image of the new inputs" same_image linear linear-seq2

# A failing line fails the run, named with its log; no merged image.
failing_programs failing 3
status=0
"$runner" --bin failing --jobs 1 --path layered.txt --scatterers scatterers.bin --nonlinearity layered.bin \
  --dest_path broken >run.out 2>run.err || status=$?
check "failing line: status 1" test "$status" = 1
check "failing line: named with its log" has run.err "line 3 failed, see $case_dir/broken/tiny_run/line_003.log"
check "failing line: its console shown" has run.err "line 3 cannot be computed"
check "failing line: no later line started" test ! -e broken/tiny_line004.nlrf
check "failing line: no merged image" test ! -e broken/tiny_merge.nlrf

# Only the check of the run: nothing computed.
check "check only: succeeds" run --check --path linear.txt --scatterers scatterers.bin --dest_path checked
check "check only: no line computed" test ! -e checked/tiny_line001.nlrf

# Command lines the runner cannot use.
sed '12s/^3.500000 /fast /' linear.txt >refused.txt
while IFS='|' read -r what arguments message; do
  status=0
  # shellcheck disable=SC2086
  "$runner" --bin "$bin" $arguments >run.out 2>run.err || status=$?
  check "$what: status 2" test "$status" = 2
  check "$what: says why" has run.err "$message"
done <<'CASES'
no settings|--scatterers scatterers.bin|--path settings_file is needed
missing settings|--path none.txt --scatterers scatterers.bin|cannot read the settings file none.txt
no workers|--jobs 0 --path linear.txt --scatterers scatterers.bin|--jobs takes a whole number of at least 1
one line only|--path linear.txt --scatterers scatterers.bin --i_line 2|--i_line is not for the runner
option without value|--path linear.txt --scatterers|the option --scatterers needs a value
short settings|--path scatterers.bin --scatterers scatterers.bin|of the 43 lines of a settings file
settings echosim refuses|--path refused.txt --scatterers scatterers.bin|echosim refuses this run
missing scatterers|--path linear.txt --scatterers none.bin|echosim refuses this run
CASES

finish
