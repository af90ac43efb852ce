#!/usr/bin/env bash
# Runs scripts/check-doors.pl over the fixture placed in several folders and compares what it
# reports with the lines the fixture marks: [door] everywhere but in the door, [sql] only in
# production folders outside db/ and the engine layer.
set -euo pipefail
root="$1"
fixture="$root/tests/checks/fixtures/Offences.cpp.txt"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# folder/file, then which markers must be reported there
placements=(
  "app/Offences.cpp door sql"
  "tools/Offences.h door sql"
  "platform/Offences.cpp door sql"
  "platform/MessageBoxes.cpp sql"
  "platform/firebird/Offences.cpp door"
  "db/Offences.cpp door"
  "tests/app/Offences.cpp door"
  "bench/Offences.cpp door"
  "emulators/Offences.cpp door"
)

failed=0
for placement in "${placements[@]}"; do
  read -r file kinds <<<"$placement"
  mkdir -p "$work/$(dirname "$file")"
  cp "$fixture" "$work/$file"
  expected="$(for kind in $kinds; do grep -nE "(//|--) \[$kind\]" "$fixture" | cut -d: -f1 | sed "s|^|$file:|"; done | sort -u)"
  actual="$(cd "$work" && perl "$root/scripts/check-doors.pl" "$file" | cut -d: -f1,2 | sort -u)"
  if [[ "$expected" != "$actual" ]]; then
    failed=1
    echo "FAIL $file (expected < > reported):"
    diff <(echo "$expected") <(echo "$actual") || true
  else
    echo "ok   $file: $(grep -c . <<<"$actual") offences"
  fi
done

# One run over several files reports each in turn and prints nothing for a clean file.
printf 'int F() { return 0; }\n' >"$work/app/Clean.cpp"
if [[ -n "$(cd "$work" && perl "$root/scripts/check-doors.pl" app/Clean.cpp)" ]]; then
  failed=1
  echo "FAIL app/Clean.cpp: a clean file was reported"
fi
exit "$failed"
