#!/usr/bin/env bash
# The checkout benchmark's writer/raw ratio by instruction counts: both sides
# of build/bench/checkout_bench run once under callgrind, each counted alone
# (its bills only, every thread), in one run.
#   bench/checkout_instructions.sh build/bench/checkout_bench [bills]
# Prints each side's instructions per bill and the ratio (target: at most 2).
set -euo pipefail
bench=$1
bills=${2:-300}
command -v valgrind >/dev/null || { echo "valgrind is missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$work/callgrind.%p" \
  "$bench" --bills "$bills" >"$work/out" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }

# Each dump names its side in its "desc: Trigger: Client Request: <side>" line; "totals:" is its count.
count() {
  local side=$1 file
  file=$(grep -l "Client Request: $side\$" "$work"/callgrind.* | head -n 1)
  [[ -n $file ]] || { echo "no callgrind dump for $side" >&2; exit 1; }
  sed -n "s/^totals: //p" "$file"
}
writer=$(count writer)
raw=$(count raw)
python3 - "$writer" "$raw" "$bills" <<'EOF'
import sys
writer, raw, bills = (int(value) for value in sys.argv[1:])
print(f"writer: {writer / bills:,.0f} instructions per bill")
print(f"raw:    {raw / bills:,.0f} instructions per bill")
print(f"writer/raw instructions ratio: {writer / raw:.2f} (target: at most 2)")
EOF
