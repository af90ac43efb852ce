#!/usr/bin/env bash
# Sets up and starts the workstation: installs what is missing, builds, creates the database in
# the data folder on first start, and runs the program (which starts the register driver).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
build="${ORKAL_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target orkal orkal-tool vt_inecrman

data="${ORKAL_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/orkal}"
export ORKAL_DATA_DIR="$data"
database="$data/DB/Orkal_BASE.FDB"
if [[ ! -s "$database" ]]; then
  echo "First start: creating the database in $database"
  "$build/bin/orkal-tool" demo-catalogue --goods 2000 --database "$database"
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "No display here: the workstation runs on VNC, connect a VNC viewer to localhost:5900"
  export QT_QPA_PLATFORM="vnc:size=1280x800"
fi
exec "$build/bin/orkal"
