#!/usr/bin/env bash
# Installs every Debian package the build, the tests and a local run need.
# Safe to run again: apt skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev clang-format
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6serialport6 libgl1-mesa-dev libx11-dev
  firebird3.0-server-core firebird3.0-common firebird3.0-utils firebird-dev libfbclient2
  libcurl4-openssl-dev libssl-dev openssl libcpp-httplib-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev libgmp-dev
  xvfb xauth xdotool x11-xkb-utils fonts-dejavu-core poppler-utils imagemagick socat
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
