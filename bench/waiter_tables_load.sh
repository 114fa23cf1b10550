#!/usr/bin/env bash
# How fast the register's waiter server answers GET /api/tables to phones: wrk
# from a second process, 50 connections on 127.0.0.1 for 10 seconds, against
# `posctl waiter-serve` on a restaurant database with orders on three tables.
#   bench/waiter_tables_load.sh build/tools/posctl [seconds]
# Prints wrk's requests per second and latency percentiles (target: at least
# 2,000 requests per second with the 99th percentile under 20 ms).
set -euo pipefail
posctl=$1
seconds=${2:-10}
command -v wrk >/dev/null || { echo "wrk is missing (scripts/setup installs it)" >&2; exit 1; }
work=$(mktemp -d)
server=""
cleanup() {
  [[ -n $server ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

db=$work/cartello.sqlite
echo '{"table_management_enabled": true, "kitchen_printer_mode": "none"}' >"$work/preferences.json"
"$posctl" seed "$db" restaurant >/dev/null
mkfifo "$work/commands"
"$posctl" waiter-serve "$db" --port 0 <"$work/commands" >"$work/out" 2>"$work/err" &
server=$!
exec 3>"$work/commands"
for _ in $(seq 1 300); do grep -q "pairing code" "$work/out" 2>/dev/null && break; sleep 0.1; done
first=$(head -n 1 "$work/out")
port=$(sed -E 's|.*:([0-9]+)/ .*|\1|' <<<"$first")
code=$(sed -E 's|.*pairing code ([0-9]{6}).*|\1|' <<<"$first")
base=http://127.0.0.1:$port

token=$(curl -s -H 'content-type: application/json' -d "{\"code\":\"$code\",\"device\":\"load\"}" "$base/api/pair" |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["token"])')
echo approve >&3
for _ in $(seq 1 100); do grep -q "approved load" "$work/out" && break; sleep 0.1; done
item=$(curl -s -H "x-morvado-token: $token" "$base/api/menu" | python3 -c 'import json,sys; print(json.load(sys.stdin)["items"][0]["id"])')
for table in t1 t2 t3; do
  curl -s -o /dev/null -H "x-morvado-token: $token" -H 'content-type: application/json' \
    -d "{\"orderId\":\"load-$table\",\"tableId\":\"$table\",\"lines\":[{\"itemId\":$item,\"qty\":2}]}" "$base/api/orders"
done
curl -s -H "x-morvado-token: $token" "$base/api/tables" | head -c 300
echo
wrk -t2 -c50 -d"${seconds}s" --latency -H "x-morvado-token: $token" "$base/api/tables"
