#!/usr/bin/env bash
# Starts the workstation on a virtual display and saves a picture of its first window.
# usage: scripts/screenshot.sh [OUTPUT.png]   (build first: scripts/run-tests.sh or scripts/run.sh)
# ORKAL_SCREENSHOT_PROGRAM=orkal-receipt-demo pictures the sales screen with a demo receipt.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/screen.png}"
build="${ORKAL_BUILD_DIR:-$root/build}"
export ORKAL_DATA_DIR="${ORKAL_DATA_DIR:-$(mktemp -d)}"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c "
  '$build/bin/${ORKAL_SCREENSHOT_PROGRAM:-orkal}' & pid=\$!
  sleep 5
  import -window root '$out'
  kill \$pid"
echo "$out"
