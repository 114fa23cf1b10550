#!/usr/bin/env bash
# The pay press against the checkout writer by instruction counts: build/bench/register_checkout_bench runs once under
# callgrind; every bill of each side is one dump (its instructions alone, every thread), in one run.
#   bench/register_checkout_instructions.sh build/bench/register_checkout_bench [bills]
# Prints each side's median instructions per bill and the ratio (target: at most 3).
set -euo pipefail
bench=$1
bills=${2:-20}
command -v valgrind >/dev/null || { echo "valgrind is missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$work/callgrind.%p" \
  "$bench" --bills "$bills" >"$work/out" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }

# Each dump names its side in its "desc: Trigger: Client Request: <side>" line; "totals:" is its count.
counts() {
  local side=$1 file
  for file in $(grep -l "Client Request: $side\$" "$work"/callgrind.*); do sed -n "s/^totals: //p" "$file"; done
}
python3 - "$(counts writer | tr '\n' ' ')" "$(counts register | tr '\n' ' ')" <<'EOF'
import statistics, sys
writer, register = ([int(value) for value in side.split()] for side in sys.argv[1:])
if not writer or not register:
    sys.exit("no callgrind dumps of both sides")
w, r = statistics.median(writer), statistics.median(register)
print(f"writer:   {w:,.0f} instructions per bill (median of {len(writer)})")
print(f"register: {r:,.0f} instructions per bill (median of {len(register)})")
print(f"register/writer instructions ratio: {r / w:.2f} (target: at most 3)")
EOF
