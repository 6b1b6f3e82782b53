#!/usr/bin/env bash
# Computes a whole RF image with echosim: every line as its own process, on
# the cores of this machine or as a SLURM job array, then joins the lines with
# rfstitch. See usage() or --help.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
me=simulate_image

usage() {
  cat <<EOF
Usage: $0 [runner options] --path settings_file --scatterers file [echosim options]

Computes every line of an image as its own "echosim --i_line" process, then joins
the line files with rfstitch into <destination>/<image>_merge.nlrf and its B-mode
picture <image>_merge.mhd/.raw. Every option that is not a runner option goes to
echosim unchanged (--path, --scatterers, --nonlinearity, --dest_path, --image_name,
--sectorial, --phasedarray, --apod_TX, --apod_RX, --signal_TX, --debug).

When the medium is homogeneous (no --nonlinearity map, or a map of one value) and
the scan is linear or sectorial, every line has the same transmitted field: line 1
propagates it once and the other lines read it back. The settings file is not
changed: the runner works on copies of it in its run directory.

Runner options:
  -j, --jobs N          lines computed at once on this machine (default: the
                        number of cores, $(nproc) here)
  --png                 also write the B-mode picture as a PNG file (needs an
                        rfstitch that knows --png)
  --dynamic-range DB, --tgc DB_PER_CM|auto
                        grey scale and time-gain compensation of the PNG
                        picture, handed to rfstitch (see rfstitch --help)
  --bin DIR             directory holding echosim and rfstitch (default:
                        $repo/build when it has them, else the PATH)
  --fresh               compute every line again, even those a previous run of
                        the same inputs completed
  --check               only show echosim's check of the run (inputs read and
                        checked, nothing computed); every run starts with it
                        and stops when echosim refuses the run
  -h, --help            this text

SLURM (the same lines as a job array on a cluster instead of this machine):
  --slurm               submit one array task per line (or per chunk of lines),
                        after a job for line 1 when the lines share its field,
                        and a merge job that runs when every task has succeeded
  --partition NAME      partition of every job (default: the cluster's default)
  --time LIMIT          time limit of each job, enough for --lines-per-task
                        lines, in sbatch's forms (30, 1:30:00, 2-00:00:00;
                        default: the partition's)
  --mem SIZE            memory of each job (500M, 4G; default: the cluster's)
  --lines-per-task K    lines one array task computes one after the other
                        (default 1; clusters cap the tasks of an array, often
                        at 1000)
  --sbatch OPTION       one more option for every sbatch call, repeatable
                        (--sbatch --account=lab --sbatch --qos=long)
  --wait                stay until the merge job has ended, showing progress;
                        fail when a line or the merge failed

Files: line files and the merged image go where echosim writes lines (./nlrf_file,
or the --dest_path directory). The run directory <destination>/<image>_run holds
each line's console (line_NNN.log), rfstitch's (rfstitch.log), the shared field
and the SLURM scripts and outputs. A rerun of the same command skips the lines
whose files are complete; when the settings, the options, a file they name or
echosim changed, every line is computed again.

Exit status: 0 when the merged image is written (with --slurm and no --wait: when
the jobs are submitted), 1 when a line or the merge failed (the line and its log
are named), 2 for a command line or settings file the runner cannot use.
EOF
}

say() { echo "$me: $*" >&2; }
refuse() {
  say "$*"
  exit 2
}
# "wait -n -p", which tells which worker ended, came with bash 5.1.
[ "${BASH_VERSINFO[0]}${BASH_VERSINFO[1]}" -ge 51 ] || refuse "bash 5.1 or later is needed, this is $BASH_VERSION"

# ---------------------------------------------------------------- command line
jobs=$(nproc)
png=0
bin_dir=
fresh=0
slurm=0
wait_slurm=0
chunk=1
sbatch_options=()
echosim_args=()
stitch_scan=()
stitch_picture=()
check_only=0
settings=
dest_value=
image_option=
beta_file=
phased_option=0

# echosim options that take a value; echosim matches option names without
# regard to letter case and uses the first occurrence.
echosim_valued=" --dest_path --debug --path --apod_tx --apod_rx --scatters --scatterers --signal_tx
 --image_name --nonlinearity --sectorial --phasedarray --i_line "

runner_value() {
  [ $# -ge 2 ] || refuse "the option $1 needs a value"
  value=$2
}

while [ $# -gt 0 ]; do
  option=${1,,}
  case $option in
  -h | --help)
    usage
    exit 0
    ;;
  -j | --jobs)
    runner_value "$@"
    jobs=$value
    shift 2
    ;;
  --png)
    png=1
    shift
    ;;
  --bin)
    runner_value "$@"
    bin_dir=$value
    shift 2
    ;;
  --fresh)
    fresh=1
    shift
    ;;
  --slurm)
    slurm=1
    shift
    ;;
  --partition | --time | --mem)
    runner_value "$@"
    sbatch_options+=("$option=$value")
    shift 2
    ;;
  --lines-per-task)
    runner_value "$@"
    chunk=$value
    shift 2
    ;;
  --sbatch)
    runner_value "$@"
    sbatch_options+=("$value")
    shift 2
    ;;
  --wait)
    wait_slurm=1
    shift
    ;;
  --dynamic-range | --tgc)
    runner_value "$@"
    stitch_picture+=("$option" "$value")
    shift 2
    ;;
  --check)
    check_only=1
    shift
    ;;
  --i_line | --pas)
    refuse "$1 is not for the runner: it computes every line of the image (run echosim itself for one line or the PSF mode)"
    ;;
  *)
    if [[ $echosim_valued == *" $option "* ]]; then
      [ $# -ge 2 ] || refuse "the option $1 needs a value"
      case $option in
      --path)
        # The runner hands echosim its own --path (the settings or a copy).
        [ -n "$settings" ] || settings=$2
        shift 2
        continue
        ;;
      --dest_path) [ -n "$dest_value" ] || dest_value=$2 ;;
      --image_name) [ -n "$image_option" ] || image_option=$2 ;;
      --nonlinearity) [ -n "$beta_file" ] || beta_file=$2 ;;
      --phasedarray | --sectorial)
        # rfstitch draws the picture of such a scan with the same value.
        [[ " ${stitch_scan[*]} " == *" $option "* ]] || stitch_scan+=("$option" "$2")
        [ "$option" = --sectorial ] || phased_option=1
        ;;
      esac
      echosim_args+=("$1" "$2")
      shift 2
    else
      echosim_args+=("$1")
      shift
    fi
    ;;
  esac
done

is_count() { [[ $1 =~ ^[1-9][0-9]*$ ]]; }
is_count "$jobs" || refuse "--jobs takes a whole number of at least 1, not \"$jobs\""
is_count "$chunk" || refuse "--lines-per-task takes a whole number of at least 1, not \"$chunk\""
[ -n "$settings" ] || refuse "--path settings_file is needed (see --help)"
[ -f "$settings" ] && [ -r "$settings" ] || refuse "cannot read the settings file $settings"

# ------------------------------------------------------------------ programs
find_program() {
  if [ -n "$bin_dir" ]; then
    [ -x "$bin_dir/$1" ] || refuse "there is no $1 in $bin_dir"
    echo "$(cd "$bin_dir" && pwd)/$1"
  elif [ -x "$repo/build/$1" ]; then
    echo "$repo/build/$1"
  else
    command -v "$1" || refuse "cannot find $1: build it (scripts/run_example.sh does) or name its directory with --bin"
  fi
}
echosim=$(find_program echosim)
rfstitch=$(find_program rfstitch)
stitch_options=(--mhd "${stitch_scan[@]}")
if [ "$png" -eq 1 ]; then
  grep -aqF -- --png "$rfstitch" || refuse "$rfstitch cannot write a PNG picture (it has no --png option)"
  stitch_options+=(--png "${stitch_picture[@]}")
elif [ ${#stitch_picture[@]} -gt 0 ]; then
  refuse "${stitch_picture[0]} sets the PNG picture: add --png"
fi

# ------------------------------------------------------------- settings file
# The settings reader takes line 38 (path of the field files) from the file
# line right after line 37, whatever it holds, and every other value from the
# next line that is not blank. setting_row[n] is the file line of settings
# line n and setting[n] its value: the text up to the first blank or colon, or
# for line 38 everything in front of " :".
declare -a setting_row=() setting=()
while IFS=$'\t' read -r number row value; do
  setting_row[number]=$row
  setting[number]=$value
done < <(awk '
  BEGIN { n = 1 }
  n > 48 { exit }
  n == 38 {
    end = index($0, " :")
    printf "%d\t%d\t%s\n", n++, NR, end ? substr($0, 1, end - 1) : $0
    next
  }
  /^[ \t\r]*$/ { next }
  {
    match($0, /^[ \t]*[^ \t\r:]*/)
    value = substr($0, 1, RLENGTH)
    sub(/^[ \t]*/, "", value)
    printf "%d\t%d\t%s\n", n++, NR, value
  }' "$settings")
[ ${#setting[@]} -ge 43 ] ||
  refuse "$settings holds ${#setting[@]} of the 43 lines of a settings file (a value, \" :\" and a label on each line)"

# settings_copy <new file> <line>=<value>...: the settings file with those
# values in place of the old ones, labels kept.
settings_copy() {
  local target=$1 edits=
  shift
  for edit in "$@"; do
    edits+="${setting_row[${edit%%=*}]}=${edit#*=}"$'\n'
  done
  EDITS=$edits awk -v path_row="${setting_row[38]}" '
    BEGIN {
      count = split(ENVIRON["EDITS"], list, "\n")
      for (i = 1; i < count; i++) {
        at = index(list[i], "=")
        value[substr(list[i], 1, at - 1) + 0] = substr(list[i], at + 1)
      }
    }
    NR in value {
      if (NR == path_row) {
        end = index($0, " :")
        $0 = value[NR] (end ? substr($0, end) : "")
      } else {
        match($0, /^[ \t]*[^ \t\r:]*/)
        $0 = value[NR] substr($0, RLENGTH + 1)
      }
    }
    { print }' "$settings" >"$target"
}

[[ ${setting[11]} =~ ^[0-9]+$ ]] && [ "${setting[11]}" -ge 1 ] ||
  refuse "$settings: line 11 (Number of lines) holds \"${setting[11]}\"; the image needs at least one line"
nb_lines=$((10#${setting[11]}))
image=${image_option:-${setting[36]}}
[[ -n $image && $image != *[[:space:]]* ]] ||
  refuse "the image name \"$image\" cannot be used: rfstitch reads it back as one word"

if [ -z "$dest_value" ]; then
  dest=./nlrf_file
elif [[ $dest_value == /* ]]; then
  dest=$dest_value
else
  dest=./$dest_value
fi
run_dir=$dest/${image}_run
mkdir -p "$run_dir" || refuse "cannot create the run directory $run_dir"
run_dir=$(cd "$run_dir" && pwd)
[[ $run_dir != *" :"* ]] || refuse "the run directory $run_dir holds \" :\", which a settings file cannot name"

# echosim --check reads and checks every input and computes nothing: a run it
# refuses ends here, before any line starts. (An echosim without the option
# would take the check for a run of every line.)
check_log=$run_dir/check.log
if grep -aqF -- --check "$echosim"; then
  status=0
  "$echosim" --path "$settings" "${echosim_args[@]}" --check >"$check_log" 2>&1 || status=$?
  if [ "$check_only" -eq 1 ]; then
    cat "$check_log"
    exit "$status"
  fi
  if [ "$status" -ne 0 ]; then
    say "echosim refuses this run ($check_log):"
    tail -n 8 "$check_log" | sed 's/^/    /' >&2
    exit 2
  fi
  warnings=$(grep -c '^Warning' "$check_log" || true)
  [ "$warnings" -eq 0 ] || say "echosim warns about this run ($warnings warning$([ "$warnings" -eq 1 ] || echo s)), see $check_log"
elif [ "$check_only" -eq 1 ]; then
  refuse "$echosim cannot check a run (it has no --check option)"
fi

# --image_name is an echosim option only: rfstitch reads the name from settings.
stitch_settings=$settings
if [ -n "$image_option" ]; then
  stitch_settings=$run_dir/stitch_settings.txt
  settings_copy "$stitch_settings" "36=$image"
fi

# ------------------------------------------------------------- shared field
# One map value everywhere (or no map: the default constant one).
map_is_homogeneous() {
  [ -n "$beta_file" ] || return 0
  [ -f "$beta_file" ] || return 1
  awk '{ for (i = 1; i <= NF; i++) { if (first == "") first = $i; else if ($i != first) exit 1 } }' \
    < <(od -A n -v -t x4 -j 8 "$beta_file")
}

# Lines 44-48 are present when line 44 holds a value other than 2; it then
# decides alone whether the scan is a phased array.
phased=$phased_option
if [ -n "${setting[44]:-}" ] && [ "${setting[44]}" != 2 ]; then
  [ "${setting[44]}" = 1 ] && phased=1
elif [ "${setting[40]}" = 2 ]; then
  phased=1
fi

# The lines share line 1's field when it is propagated (line 32), stored after
# its resampling (spatial impulse response, line 41 = 0, not the one-way mode
# of line 33), the same for every line (no phased array) and not changed by the
# medium from line to line.
share=0
if [ "$nb_lines" -gt 1 ] && [ "${setting[32]}" = 1 ] && [ "${setting[33]}" = 0 ] &&
  [ "${setting[41]}" = 0 ] && [ "$phased" = 0 ] && map_is_homogeneous; then
  share=1
  field_settings=$run_dir/field_settings.txt
  shared_settings=$run_dir/shared_settings.txt
  settings_copy "$field_settings" 34=1 "38=$run_dir"
  settings_copy "$shared_settings" 32=0 "38=$run_dir"
fi

# -------------------------------------------------------------- line files
line_file() { printf '%s/%s_line%03d.nlrf' "$dest" "$image" "$1"; }
line_log() { printf '%s/line_%03d.log' "$run_dir" "$1"; }
merged_file="$dest/${image}_merge.nlrf"

# Size of an .nlrf file from its header: 18 words, then word 10 channels of
# word 9 samples, all float32 (-1 when the header holds no such counts).
nlrf_size_from_header() {
  od -A n -t f4 -j 36 -N 8 "$1" 2>/dev/null |
    awk '{ s = $1; k = $2 } END { printf "%.0f\n", (s >= 1 && k >= 1 && s == int(s) && k == int(k)) ? 72 + 4 * s * k : -1 }'
}

# A line file is complete when its size is the one its header announces.
line_complete() {
  local file size
  file=$(line_file "$1")
  [ -f "$file" ] || return 1
  size=$(stat -c %s "$file")
  [ "$size" -ge 72 ] && [ "$size" = "$(nlrf_size_from_header "$file")" ]
}

# The shared field file: 7 int32 words (nbX, nbY, nbPlanes, nbT, peak arrays,
# 3-D field flag, reduced field flag), the three axes, the peak arrays and the
# optional time-resolved fields.
shared_field=$run_dir/field_000.bin
field_complete() {
  [ -f "$shared_field" ] || return 1
  [ "$(stat -c %s "$shared_field")" = "$(od -A n -t d4 -N 28 "$shared_field" | awk '{
    x = $1; y = $2; z = $3; t = $4
    printf "%.0f\n", 28 + 4 * (x + y + z + $5 * x * y * z + $6 * x * y * z * t + $7 * x * z * t) }')" ]
}

# ------------------------------------------------------- resume or start over
# What the lines depend on: echosim, its options, the settings and every file
# the options name.
inputs_digest() {
  local files=("$echosim" "$settings")
  for argument in "${echosim_args[@]}"; do
    [ -f "$argument" ] && files+=("$argument")
  done
  { printf '%s\0' "${echosim_args[@]}"; sha256sum "${files[@]}"; } | sha256sum | cut -d' ' -f1
}

digest=$(inputs_digest)
digest_file=$run_dir/inputs.sha256
if [ "$fresh" -eq 1 ] || [ "$(cat "$digest_file" 2>/dev/null)" != "$digest" ]; then
  # Lines of other inputs must never pass for lines of these ones.
  for ((line = 1; line <= nb_lines; line++)); do
    rm -f "$(line_file "$line")"
  done
  rm -f "$shared_field" "$merged_file" "$run_dir"/line_*.log
  echo "$digest" >"$digest_file"
fi

pending=()
for ((line = 1; line <= nb_lines; line++)); do
  line_complete "$line" || pending+=("$line")
done
nb_done=$((nb_lines - ${#pending[@]}))
[ "$nb_done" -eq 0 ] || say "$nb_done of $nb_lines lines already complete in $dest (--fresh computes them again)"

# With a shared field, line 1 runs alone first, also when only its field is
# missing; the other lines then read the field back.
first_pass=()
second_pass=("${pending[@]}")
if [ "$share" -eq 1 ] && [ ${#pending[@]} -gt 0 ]; then
  if [ "${pending[0]}" = 1 ] || ! field_complete; then
    first_pass=(1)
    [ "${pending[0]}" != 1 ] || second_pass=("${pending[@]:1}")
  fi
fi

# Computes one line into its file, its console into its log. Run in a
# subshell: echosim replaces it. Unless ECHOSIM_THREADS says otherwise, a line
# that runs beside others takes one thread ($3 = 1), a line alone every core,
# and a SLURM task the CPUs of its allocation.
run_line() {
  rm -f "$(line_file "$2")"
  if [ -z "${ECHOSIM_THREADS:-}" ]; then
    if [ -n "${SLURM_JOB_ID:-}" ]; then
      export ECHOSIM_THREADS=${SLURM_CPUS_PER_TASK:-1}
    elif [ "${3:-0}" -eq 1 ]; then
      export ECHOSIM_THREADS=1
    fi
  fi
  exec "$echosim" --path "$1" --i_line "$2" "${echosim_args[@]}" >"$(line_log "$2")" 2>&1
}

# The merged image and its picture; fails unless the merged file holds every line.
stitch() {
  local expected
  rm -f "$merged_file"
  "$rfstitch" --setting "$stitch_settings" --dest_path "$dest" "${stitch_options[@]}" \
    >"$run_dir/rfstitch.log" 2>&1 || return 1
  expected=$(($(nlrf_size_from_header "$(line_file 1)") * nb_lines - 72 * (nb_lines - 1)))
  [ -f "$merged_file" ] && [ "$(stat -c %s "$merged_file")" = "$expected" ]
}

# The merged image and its pictures, by absolute name, on standard output.
announce_image() {
  local directory
  directory=$(cd "$dest" && pwd)
  say "image of $nb_lines lines in $(clock $((SECONDS - progress_start)))"
  for suffix in nlrf mhd png; do
    [ ! -f "$dest/${image}_merge.$suffix" ] || echo "$directory/${image}_merge.$suffix"
  done
}

report_failure() {
  say "line $1 failed, see $(line_log "$1"):"
  tail -n 5 "$(line_log "$1")" | sed 's/^/    /' >&2
}

clock() {
  local s=$1
  if [ "$s" -ge 3600 ]; then
    printf '%d:%02d:%02d' $((s / 3600)) $((s % 3600 / 60)) $((s % 60))
  else
    printf '%d:%02d' $((s / 60)) $((s % 60))
  fi
}

# Lines done of all, time since the start and time left: the remaining lines
# at the pace of the lines that ended since the first one of the current pass
# (the lines of a pass take about the same time; line 1 alone, propagating
# the shared field, gives no pace).
now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }
progress_start=$SECONDS
new_pass() {
  pass_done=0
  pass_first=0
  pass_last=0
}
new_pass
line_done() {
  nb_done=$((nb_done + 1))
  pass_done=$((pass_done + 1))
  pass_last=$(now_ms)
  [ "$pass_done" -gt 1 ] || pass_first=$pass_last
  show_progress
}
show_progress() {
  local left=unknown text
  if [ "$pass_done" -gt 1 ] && [ "$pass_last" -gt "$pass_first" ]; then
    left=$(clock $(((pass_last - pass_first) * (nb_lines - nb_done) / (pass_done - 1) / 1000)))
  fi
  text="$me: $nb_done/$nb_lines lines done, $(clock $((SECONDS - progress_start))) elapsed, $left left"
  if [ -t 2 ]; then
    printf '\r%s\033[K' "$text" >&2
  else
    echo "$text" >&2
  fi
}
end_progress() { if [ -t 2 ]; then echo >&2; fi; }

# ------------------------------------------------------------ on this machine
declare -A running=() # echosim pid -> line
failed=()

# Waits for one line to end and books it.
reap_line() {
  local pid status=0 line
  wait -n -p pid "${!running[@]}" || status=$?
  [ -n "${pid:-}" ] || return 0 # interrupted by a signal: the trap ends the run
  line=${running[$pid]}
  unset "running[$pid]"
  if [ "$status" -eq 0 ] && line_complete "$line"; then
    line_done
  else
    rm -f "$(line_file "$line")"
    failed+=("$line")
    end_progress
    report_failure "$line"
  fi
}

# run_pass <settings> <line>...: the lines on $jobs workers; no new line
# starts once one has failed.
run_pass() {
  local settings_file=$1 line single=1
  shift
  # Lines that run side by side take one thread each.
  [ "$jobs" -gt 1 ] && [ $# -gt 1 ] && single=0
  new_pass
  for line in "$@"; do
    while [ ${#running[@]} -ge "$jobs" ]; do reap_line; done
    [ ${#failed[@]} -eq 0 ] || break
    run_line "$settings_file" "$line" $((1 - single)) &
    running[$!]=$line
  done
  while [ ${#running[@]} -gt 0 ]; do reap_line; done
}

interrupted() {
  trap - INT TERM
  end_progress
  [ ${#running[@]} -eq 0 ] || kill "${!running[@]}" 2>/dev/null || true
  wait
  say "interrupted with $nb_done of $nb_lines lines done; the same command goes on from there"
  exit 130
}

run_here() {
  trap interrupted INT TERM
  if [ ${#pending[@]} -gt 0 ]; then
    say "computing ${#pending[@]} lines, $jobs at a time$([ "$share" -eq 0 ] || echo ", sharing the field of line 1")"
    show_progress
  fi
  [ ${#first_pass[@]} -eq 0 ] || run_pass "$field_settings" "${first_pass[@]}"
  if [ ${#failed[@]} -eq 0 ] && [ ${#second_pass[@]} -gt 0 ]; then
    run_pass "${shared_settings:-$settings}" "${second_pass[@]}"
  fi
  trap - INT TERM
  [ ${#pending[@]} -eq 0 ] || end_progress
  if [ ${#failed[@]} -gt 0 ]; then
    say "the image is not complete: $nb_done of $nb_lines lines done; the same command computes the others"
    exit 1
  fi
  stitch || {
    say "rfstitch could not join the lines, see $run_dir/rfstitch.log"
    exit 1
  }
  announce_image
}

# ------------------------------------------------------------------- SLURM
# The batch scripts carry the runner's own functions and settings, so that a
# task computes a line exactly as a local worker does.
task_script() {
  local name=$1 settings_file=$2
  {
    echo '#!/usr/bin/env bash'
    echo "# Written by $me for the image $image: one SLURM task computes the lines at"
    echo "# its positions in $name.lines, $chunk per task, in order."
    echo 'set -u'
    declare -p echosim echosim_args dest image run_dir chunk
    declare -f line_file line_log run_line
    printf 'settings_file=%q\nlines_file=%q\n' "$settings_file" "$run_dir/$name.lines"
    cat <<'TASK'
task=${SLURM_ARRAY_TASK_ID:-1}
for line in $(sed -n "$(((task - 1) * chunk + 1)),$((task * chunk))p" "$lines_file"); do
  if ! (run_line "$settings_file" "$line"); then
    echo "line $line failed, see $(line_log "$line")" >&2
    echo "$line" >>"$run_dir/failed_lines"
    exit 1
  fi
done
TASK
  } >"$run_dir/$name.sh"
}

merge_script() {
  {
    echo '#!/usr/bin/env bash'
    echo "# Written by $me: joins the lines of the image $image once they are all computed."
    echo 'set -u'
    declare -p rfstitch stitch_settings dest stitch_options run_dir nb_lines merged_file image
    declare -f line_file nlrf_size_from_header stitch
    echo 'stitch; status=$?; echo "$status" >"$run_dir/merge.status"; exit "$status"'
  } >"$run_dir/merge.sh"
}

# sbatch <options...> <script>: the job id.
submit() {
  local id
  id=$(sbatch --parsable --chdir="$PWD" "${sbatch_options[@]}" "$@") || {
    say "sbatch refused the job: sbatch ${sbatch_options[*]} $*"
    # The jobs submitted before it would wait for nothing.
    [ ${#ids[@]} -eq 0 ] || scancel "${ids[@]}"
    exit 1
  }
  echo "${id%%;*}"
}

# Follows the jobs until none is queued or running: lines done of all on the
# way, then the outcome of the merge job.
follow_jobs() {
  local jobs_list=$1 queued tries=0
  declare -A counted=()
  trap 'end_progress; say "the jobs go on; follow them with: squeue -j $jobs_list"; exit 130' INT TERM
  show_progress
  while :; do
    if queued=$(squeue -h -o %i -j "$jobs_list" 2>/dev/null); then
      tries=0
    else
      tries=$((tries + 1))
      [ "$tries" -lt 12 ] || {
        end_progress
        say "squeue does not answer; the jobs $jobs_list may still run"
        exit 1
      }
    fi
    for line in "${pending[@]}"; do
      if [ -z "${counted[$line]:-}" ] && line_complete "$line"; then
        counted[$line]=1
        line_done
      fi
    done
    [ "$tries" -gt 0 ] || [ -n "$queued" ] || break
    sleep 2
  done
  end_progress
  if [ "$(cat "$run_dir/merge.status" 2>/dev/null)" = 0 ]; then
    announce_image
    return 0
  fi
  if [ -s "$run_dir/failed_lines" ]; then
    for line in $(sort -n -u "$run_dir/failed_lines"); do report_failure "$line"; done
  elif [ -f "$run_dir/merge.status" ]; then
    say "rfstitch could not join the lines, see $run_dir/rfstitch.log"
  else
    say "the jobs ended without the merged image; see the job outputs in $run_dir"
  fi
  exit 1
}

submit_jobs() {
  command -v sbatch >/dev/null || refuse "sbatch is not on the PATH: --slurm needs a SLURM client"
  local after= ids=() described= tasks list
  rm -f "$run_dir/merge.status" "$run_dir"/slurm-*.out
  if [ ${#first_pass[@]} -gt 0 ]; then
    echo 1 >"$run_dir/field_line.lines"
    task_script field_line "$field_settings"
    ids+=("$(submit --job-name="$image-field" --output="$run_dir/slurm-%j.out" "$run_dir/field_line.sh")")
    after=${ids[-1]}
    described="field job ${ids[-1]} (line 1), "
  fi
  if [ ${#second_pass[@]} -gt 0 ]; then
    printf '%s\n' "${second_pass[@]}" >"$run_dir/lines.lines"
    task_script lines "${shared_settings:-$settings}"
    tasks=$(((${#second_pass[@]} + chunk - 1) / chunk))
    ids+=("$(submit --job-name="$image-lines" --array="1-$tasks" --output="$run_dir/slurm-%A_%a.out" \
      ${after:+--dependency=afterok:$after --kill-on-invalid-dep=yes} "$run_dir/lines.sh")")
    after=${ids[-1]}
    described+="line jobs ${ids[-1]} (${#second_pass[@]} lines in $tasks tasks), "
  fi
  merge_script
  ids+=("$(submit --job-name="$image-merge" --output="$run_dir/slurm-%j.out" \
    ${after:+--dependency=afterok:$after --kill-on-invalid-dep=yes} "$run_dir/merge.sh")")
  list=$(IFS=, && echo "${ids[*]}")
  say "submitted ${described}merge job ${ids[-1]}"
  if [ "$wait_slurm" -eq 1 ]; then
    follow_jobs "$list"
  else
    say "follow them with: squeue -j $list; the image will be $(cd "$dest" && pwd)/${image}_merge.nlrf"
  fi
}

if [ "$slurm" -eq 1 ]; then
  submit_jobs
else
  run_here
fi
