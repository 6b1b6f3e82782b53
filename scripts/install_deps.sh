#!/usr/bin/env bash
# Installs what the build needs on a Debian machine, only the packages that are missing.
set -euo pipefail
packages=(g++ cmake make libfftw3-dev libpng-dev googletest libgtest-dev libbenchmark-dev)
packages+=(python3-numpy python3-matplotlib python3-pytest) # python/ package and its tests
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi
