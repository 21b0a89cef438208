#!/usr/bin/env bash
# Installs every Debian package the build, the run-time and the tests need.
# Does nothing when all of them are already present. `install-deps.sh bench`
# installs what the benchmarks compare against instead (the `love` program).
set -euo pipefail

packages=(
  build-essential g++ cmake make pkg-config binutils
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libminizip-dev libpng-dev libjpeg-dev
  liblua5.1-0-dev lua5.1
  libjansson-dev libtinyxml-dev libfreetype-dev
  libogg-dev libvorbis-dev libtheora-dev
  libssl-dev libcurl4-openssl-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libx11-dev
  xvfb xauth gettext zip unzip
  clang libclang-rt-14-dev
)
[[ "${1:-}" == bench ]] && packages=(love)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
