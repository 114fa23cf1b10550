#!/usr/bin/env bash
# The reports screen's last month against the same figures by hand, by instruction counts: build/bench/
# reports_screen_bench --last-month runs once under callgrind (every thread counted); the screen's first figures
# and every tab, the hand-written statements' first figures and every area, each a dump of its own.
#   bench/reports_screen_instructions.sh build/bench/reports_screen_bench
# Prints each side's instructions and the ratios (target: at most 1.5).
set -euo pipefail
bench=$1
command -v valgrind >/dev/null || { echo "valgrind is missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$work/callgrind.%p" \
  "$bench" --last-month >"$work/out" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
cat "$work/out"

# Each dump names its figure in its "desc: Trigger: Client Request: <figure>" line; "totals:" is its count.
count() {
  local file
  file=$(grep -l "Client Request: $1\$" "$work"/callgrind.*) || { echo "no dump of $1" >&2; exit 1; }
  sed -n "s/^totals: //p" "$file"
}
python3 - "$(count 'screen first figures')" "$(count 'screen every tab')" \
  "$(count 'by hand first figures')" "$(count 'by hand every area')" <<'PY'
import sys
screen_first, screen_rest, hand_first, hand_rest = (int(value) for value in sys.argv[1:])
screen_all, hand_all = screen_first + screen_rest, hand_first + hand_rest
for figure, screen, hand in (("first figures", screen_first, hand_first), ("every tab", screen_all, hand_all)):
    print(f"{figure + ':':15}screen {screen:,} instructions, by hand {hand:,}; ratio {screen / hand:.2f}")
print("target: the last month at most 1.5 times by hand")
PY
