#!/usr/bin/env bash
# How fast the register's waiter server answers GET /api/tables to phones: wrk
# from a second process, 50 connections on 127.0.0.1 for 10 seconds, against
# `posctl waiter-serve` on a restaurant database with orders on three tables.
#   bench/waiter_tables_load.sh build/tools/posctl [seconds]
# Prints wrk's requests per second and latency percentiles (target: at least
# 2,000 requests per second with the 99th percentile under 20 ms).
#   bench/waiter_tables_load.sh build/tools/posctl --instructions [requests]
# runs the server under callgrind instead and prints the instructions it spends
# per request over that many keep-alive requests (2000), a figure a loaded
# machine does not move.
set -euo pipefail
posctl=$1
mode=load
if [[ ${2:-} == --instructions ]]; then
  mode=instructions
  requests=${3:-2000}
  command -v valgrind >/dev/null || { echo "valgrind is missing" >&2; exit 1; }
else
  seconds=${2:-10}
  command -v wrk >/dev/null || { echo "wrk is missing (scripts/setup installs it)" >&2; exit 1; }
fi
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
serve=("$posctl" waiter-serve "$db" --port 0 --discovery-port 0)
if [[ $mode == instructions ]]; then
  serve=(valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$work/callgrind.out" "${serve[@]}")
fi
"${serve[@]}" <"$work/commands" >"$work/out" 2>"$work/err" &
server=$!
exec 3>"$work/commands"
for _ in $(seq 1 600); do grep -q "pairing code" "$work/out" 2>/dev/null && break; sleep 0.1; done
first=$(head -n 1 "$work/out")
port=$(sed -E 's|.*:([0-9]+)/ .*|\1|' <<<"$first")
code=$(sed -E 's|.*pairing code ([0-9]{6}).*|\1|' <<<"$first")
base=http://127.0.0.1:$port

token=$(curl -s -H 'content-type: application/json' -d "{\"code\":\"$code\",\"device\":\"load\"}" "$base/api/pair" |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["token"])')
echo approve >&3
for _ in $(seq 1 300); do grep -q "approved load" "$work/out" && break; sleep 0.1; done
item=$(curl -s -H "x-morvado-token: $token" "$base/api/menu" | python3 -c 'import json,sys; print(json.load(sys.stdin)["items"][0]["id"])')
for table in t1 t2 t3; do
  curl -s -o /dev/null -H "x-morvado-token: $token" -H 'content-type: application/json' \
    -d "{\"orderId\":\"load-$table\",\"tableId\":\"$table\",\"lines\":[{\"itemId\":$item,\"qty\":2}]}" "$base/api/orders"
done
curl -s -H "x-morvado-token: $token" "$base/api/tables" | head -c 300
echo

if [[ $mode == load ]]; then
  wrk -t2 -c50 -d"${seconds}s" --latency -H "x-morvado-token: $token" "$base/api/tables"
  exit 0
fi

# One phone asking again and again on one connection; only those requests are counted.
ask() {
  python3 - "$port" "$token" "$1" <<'EOF'
import http.client, sys
port, token, count = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
connection = http.client.HTTPConnection("127.0.0.1", port)
for _ in range(count):
    connection.request("GET", "/api/tables", headers={"x-morvado-token": token})
    reply = connection.getresponse()
    reply.read()
    if reply.status != 200:
        sys.exit(f"GET /api/tables answered {reply.status}")
EOF
}
ask 50
callgrind_control --instr=on "$server" >/dev/null
ask "$requests"
callgrind_control --instr=off "$server" >/dev/null
kill "$server"
wait "$server" || true
server=""
total=$(sed -n 's/^totals: //p' "$work/callgrind.out" | tail -n 1)
python3 -c "import sys; print(f'{int(sys.argv[1]) / int(sys.argv[2]):,.0f} instructions per GET /api/tables')" "$total" "$requests"
