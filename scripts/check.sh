#!/usr/bin/env bash
# Checks that run before the tests (.ci/run) and that developers can run before a commit:
#   1. formatting: clang-format --dry-run --Werror with the repository's .clang-format;
#   2. the doors: message boxes and modal dialogs only through platform/MessageBoxes.cpp,
#      SQL text only in db/ (and the engine layer platform/firebird);
#   3. the project stands alone: nothing reads the folder beside it.
# Every offence is printed as file:line; the exit code is non-zero when there is any.
#
# Usage: scripts/check.sh [--changed]
#   --changed  format only the C++ files changed against origin/main (or, without it, against HEAD);
#              the other checks always look at the whole tree, they take a second.
set -euo pipefail
cd "$(dirname "$0")/.."

changed=0
for arg in "$@"; do
  case "$arg" in
    --changed) changed=1 ;;
    -h | --help)
      sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *)
      echo "check.sh: unknown argument '$arg' (try --help)" >&2
      exit 2
      ;;
  esac
done

failures=0
fail() {
  failures=$((failures + 1))
  echo "check.sh: $1" >&2
}

# Tracked C++ sources that exist in the working tree.
cxx_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -- '*.cpp' '*.h'
  else
    find . -path ./build -prune -o -path './build-*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print |
      sed 's|^\./||' | sort
  fi | while IFS= read -r f; do [[ -f "$f" ]] && printf '%s\n' "$f"; done
}

changed_cxx_sources() {
  local base=HEAD
  if git rev-parse --verify -q origin/main >/dev/null; then
    base="$(git merge-base origin/main HEAD)"
  fi
  { git diff --name-only --diff-filter=ACMR "$base" -- '*.cpp' '*.h'
    git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u |
    while IFS= read -r f; do [[ -f "$f" ]] && printf '%s\n' "$f"; done
}

mapfile -t all_sources < <(cxx_sources)

# 1. Formatting.
if ((changed)); then
  mapfile -t format_sources < <(changed_cxx_sources)
else
  format_sources=("${all_sources[@]}")
fi
if ! command -v clang-format >/dev/null; then
  fail "clang-format is not installed (scripts/install-deps.sh installs it)"
elif ((${#format_sources[@]})); then
  if ! clang-format --dry-run --Werror "${format_sources[@]}"; then
    fail "formatting: run clang-format -i on the files above"
  fi
fi

# 2. The doors (scripts/check-doors.pl reads past comments and joins split string literals).
door_report="$(perl scripts/check-doors.pl "${all_sources[@]}")" || fail "doors: scripts/check-doors.pl failed"
if [[ -n "$door_report" ]]; then
  echo "$door_report" >&2
  fail "doors: $(wc -l <<<"$door_report") offence(s) above"
fi

# 3. Nothing reads the folder beside the project; test data lives in tests/data.
outside_pattern='\.\./shared|shared/(testdata|reference)|/work/shared'
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  outside_report="$(git grep -n -I --untracked -E "$outside_pattern" -- . ':!scripts/check.sh' || true)"
else
  outside_report="$(grep -rnI -E "$outside_pattern" --exclude-dir='build*' --exclude-dir=.git \
    --exclude=check.sh . || true)"
fi
if [[ -n "$outside_report" ]]; then
  echo "$outside_report" >&2
  fail "stand-alone: the lines above refer to data outside the project (copy it into tests/data)"
fi

if ((failures)); then
  echo "check.sh: $failures check(s) failed" >&2
  exit 1
fi
echo "check.sh: formatting, doors and stand-alone checks passed"
