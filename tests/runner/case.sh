# Shared by the runner tests (sourced): a tiny image case in a fresh directory
# and the checks' bookkeeping.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runner=$repo/scripts/simulate_image.sh
bin=$(cd "${1:-$repo/build}" && pwd)
for program in echosim rfstitch; do
  [ -x "$bin/$program" ] || {
    echo "usage: $0 [build directory holding echosim and rfstitch]" >&2
    exit 2
  }
done
case_dir=$(mktemp -d)
trap 'rm -rf "$case_dir"' EXIT
cd "$case_dir"

passed=0
failed=0
check() { # check <what> <command...>
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what" >&2
  fi
}
has() { grep -qF -- "$2" "$1"; } # has <file> <text>
finish() {
  echo "$(basename "$0" .sh): $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# write_settings <file> <scan type 0|1|2>: 8 lines over a 32 x 8 x 64 grid of
# 128 time samples, 16 active elements; sectorial radius 40 mm, phased-array
# range 15 degrees.
write_settings() {
  cat >"$1" <<SETTINGS
200.000000 :Pitch [microm]
20.000000 :Kerf [microm]
3.000000 :Height [mm]
0.000000 :Transmit focus x [mm]
0.000000 :Transmit_focus y [mm]
20.000000 :Transmit focus z [mm]
20.000000 :Elevation focus [mm]
1540.000000 :speed of sound [m/s]
1000.000000 :density [m3]
16 :Number of transmitted elements
8 :Number of lines
3.500000 :fundamental frequency[MHz]
40.000000 :Sampling frequency[MHz]
3.000000 :Number of cycles
0.000000 :Delayed transmitted phase
0.000000 :Transmitted phase
Hanning :Windows function transmitted
500.000000 :Intial pressure [kPa]
0.300000 :Attenuation reference [dB/cm/Mhz]
1.100000 :Gamma coefficient
Hanning :Apodization in transmission
Hanning :Apodization in reception
32 :Discretisation in X dimension
8 :Discretisation in Y dimension
64 :Discretisation in Z dimension
128 :Discretisation in T dimension
0.500000 :dz discreatisation in GASM[mm]
10.000000 :x maximum[mm]
1.500000 :y maximim[mm]
10.000000 :z minimum[mm]
30.000000 :z maximum[mm]
1 :Do nonlinear propagation
0 :Do one way field
0 :Save all the field computed
0 :Save prebeamformed image
tiny :image filename
field :field filename
. :path of field files
0 :Used nonlinear propagation tools (0:GASM, 1:SVEA)
$2 :Scan type (0:Linear, 1:sectorial, 2:Phased array)
0 :Reconstruction method (0:spatial impulse response, 1:D&S)
40.000000 :Sectorial radius [mm]
15.000000 :Angle range for phased array scanning (degree)
SETTINGS
}

# write_scatterers <file> <amplitude>: five point reflectors between 15 and 25 mm.
write_scatterers() {
  perl -e 'my @x = (-0.002, -0.001, 0, 0.001, 0.002); my @z = (0.015, 0.02, 0.025, 0.018, 0.022);
    print pack("l<", 5), pack("f<*", @x), pack("f<*", (0) x 5), pack("f<*", @z), pack("f<*", ($ARGV[0]) x 5)' \
    "$2" >"$1"
}

# write_beta <file> <value at the left> <value at the right>: a 4 x 4 map.
write_beta() {
  perl -e 'print pack("l<l<", 4, 4), pack("f<*", ($ARGV[0], $ARGV[0], $ARGV[1], $ARGV[1]) x 4)' "$2" "$3" >"$1"
}

# failing_programs <directory> <line>: an echosim that fails that line and
# runs the real one for the others, beside the real rfstitch.
failing_programs() {
  mkdir "$1"
  ln -s "$bin/rfstitch" "$1/rfstitch"
  cat >"$1/echosim" <<ECHOSIM
#!/usr/bin/env bash
case " \$* " in *" --i_line $2 "*) echo "line $2 cannot be computed"; exit 7 ;; esac
exec "$bin/echosim" "\$@"
ECHOSIM
  chmod +x "$1/echosim"
}

# sequential <settings> <destination> <echosim options...>: all lines by one
# echosim process, merged by rfstitch: the reference image.
sequential() {
  local settings=$1 destination=$2
  shift 2
  mkdir -p "$destination"
  "$bin/echosim" --path "$settings" --dest_path "$destination" "$@" >"$destination.log" 2>&1
  "$bin/rfstitch" --setting "$settings" --dest_path "$destination" >>"$destination.log" 2>&1
}
