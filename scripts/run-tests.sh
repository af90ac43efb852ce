#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite with CTest.
# ORKAL_BUILD_DIR picks the build folder (default build/); ORKAL_WERROR=ON and ORKAL_SANITIZE=ON, when
# set, are passed on to CMake (CI sets ORKAL_WERROR=ON).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
build="${ORKAL_BUILD_DIR:-$root/build}"
options=()
[[ -n "${ORKAL_WERROR:-}" ]] && options+=("-DORKAL_WERROR=$ORKAL_WERROR")
[[ -n "${ORKAL_SANITIZE:-}" ]] && options+=("-DORKAL_SANITIZE=$ORKAL_SANITIZE")
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 300
