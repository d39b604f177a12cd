#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks need, when any is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git python3
  liblua5.4-dev libcurl4-openssl-dev rapidjson-dev libdeflate-dev zlib1g-dev libssl-dev libzip-dev
  libturbojpeg0-dev libpng-dev libsndfile1-dev libglm-dev libspdlog-dev libfmt-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libsimdjson-dev
  libfreetype-dev libharfbuzz-dev libsdl2-dev libpixman-1-dev xvfb xauth fonts-dejavu-core fonts-droid-fallback
  clang libfuzzer-14-dev libclang-rt-14-dev
  nginx-light curl aria2
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages: ${missing[*]}; run this script as root to install them" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
