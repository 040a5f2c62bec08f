#!/usr/bin/env bash
# Makes sure the Debian packages that building, running and testing need are installed.
# As root it installs what is missing; otherwise it prints the exact list and stops.
set -euo pipefail

# "run": what the game and its data set need; "test": the tests, benchmarks and fuzz targets too.
packages=(cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-mixer-dev libxmp-dev zlib1g-dev
          libminizip-dev libpng-dev)
if [ "${1:-}" = "test" ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev liblua5.4-dev
             zip unzip imagemagick sox giflib-tools clang xvfb xauth)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages. Install them with:"
  echo "  sudo apt-get install ${missing[*]}"
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
