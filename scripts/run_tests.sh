#!/usr/bin/env bash
# Builds and runs the tests twice: a Release build, then the library and tests
# under AddressSanitizer and UndefinedBehaviorSanitizer; then the Python
# package's tests, which also run the Release programs.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install_deps.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The image runner on tiny images, then its SLURM mode on a one-node cluster
# started here; the SLURM test skips (status 77), saying why, where slurmctld
# cannot start.
tests/runner/local_test.sh build
status=0
tests/runner/slurm_test.sh build || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 77 ]

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DECHOSIM_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# Debian's interpreter, where install_deps.sh put numpy, matplotlib and pytest;
# no bytecode or cache files are left in the tree.
PYTHONDONTWRITEBYTECODE=1 ECHOSIM_BIN_DIR="$PWD/build" \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider python/tests
