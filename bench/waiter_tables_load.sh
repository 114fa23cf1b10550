#!/usr/bin/env bash
# How fast the register's waiter server answers GET /api/tables to phones, set
# against a static responder of the same bytes (build/bench/waiter_static_responder,
# the floor: a Qt event loop that writes the reply back), in one run, on a
# restaurant database with orders on three tables:
#   bench/waiter_tables_load.sh build/tools/posctl [seconds]
# wrk from a second process, 16 connections on 127.0.0.1 (the waiter server's cap
# per address) for that long (10 s), against `posctl waiter-serve` and against
# the responder: requests per second and latency percentiles. Then the register with its "Waiter phones" screen
# open (build/bench/waiter_devices_probe) while 20 paired phones poll GET /api/tables and a phone the counter has
# not approved yet polls GET /api/status: the longest turn of its event loop (target: under 50 ms).
#   bench/waiter_tables_load.sh build/tools/posctl --instructions [requests]
# runs both servers under callgrind instead and prints the instructions each
# spends per request over that many keep-alive requests (2000), and their ratio
# (goal: at most 10x), figures a loaded machine does not move.
set -euo pipefail
export QT_QPA_PLATFORM=offscreen
posctl=$1
benches=$(cd "$(dirname "$posctl")/../bench" && pwd)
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
servers=()
cleanup() {
  for server in "${servers[@]}"; do kill "$server" 2>/dev/null && wait "$server" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# start <name> <command...>: runs it with a command pipe on standard input; its first line is in $work/<name>.out.
start() {
  local name=$1
  shift
  mkfifo "$work/$name.in"
  "$@" <"$work/$name.in" >"$work/$name.out" 2>"$work/$name.err" &
  servers+=($!)
  eval "exec {${name}_in}>\"$work/$name.in\""
  for _ in $(seq 1 600); do [[ -s $work/$name.out ]] && break; sleep 0.1; done
  [[ -s $work/$name.out ]] || { cat "$work/$name.err" >&2; exit 1; }
}
port_of() { head -n 1 "$work/$1.out" | sed -E 's|.*:([0-9]+)/.*|\1|'; }

db=$work/cartello.sqlite
echo '{"table_management_enabled": true, "kitchen_printer_mode": "none"}' >"$work/preferences.json"
"$posctl" seed "$db" restaurant >/dev/null
cp "$db" "$work/probe.sqlite"
cp "$work/preferences.json" "$work/probe_preferences.json"

serve=("$posctl" waiter-serve "$db" --port 0 --discovery-port 0)
respond=("$benches/waiter_static_responder" "$work/reply")
if [[ $mode == instructions ]]; then
  serve=(valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$work/waiter.callgrind" "${serve[@]}")
  respond=(valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$work/static.callgrind" "${respond[@]}")
fi
start waiter "${serve[@]}"
waiter_pid=${servers[-1]}
port=$(port_of waiter)
code=$(head -n 1 "$work/waiter.out" | sed -E 's|.*pairing code ([0-9]{6}).*|\1|')
base=http://127.0.0.1:$port

token=$(curl -s -H 'content-type: application/json' -d "{\"code\":\"$code\",\"device\":\"load\"}" "$base/api/pair" |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["token"])')
echo approve >&"$waiter_in"
for _ in $(seq 1 300); do grep -q "approved load" "$work/waiter.out" && break; sleep 0.1; done
item=$(curl -s -H "x-morvado-token: $token" "$base/api/menu" | python3 -c 'import json,sys; print(json.load(sys.stdin)["items"][0]["id"])')
for table in t1 t2 t3; do
  curl -s -o /dev/null -H "x-morvado-token: $token" -H 'content-type: application/json' \
    -d "{\"orderId\":\"load-$table\",\"tableId\":\"$table\",\"lines\":[{\"itemId\":$item,\"qty\":2}]}" "$base/api/orders"
done

# The reply's bytes as the server writes them on a kept-alive connection, for the responder.
python3 - "$port" "$token" "$work/reply" <<'EOF'
import socket, sys
port, token, out = int(sys.argv[1]), sys.argv[2], sys.argv[3]
connection = socket.create_connection(("127.0.0.1", port))
connection.sendall(f"GET /api/tables HTTP/1.1\r\nhost: 127.0.0.1\r\nx-morvado-token: {token}\r\n\r\n".encode())
data = b""
while b"\r\n\r\n" not in data:
    data += connection.recv(65536)
head, _, body = data.partition(b"\r\n\r\n")
length = int([l.split(b":")[1] for l in head.split(b"\r\n") if l.lower().startswith(b"content-length")][0])
while len(body) < length:
    body += connection.recv(65536)
open(out, "wb").write(head + b"\r\n\r\n" + body[:length])
EOF
head -c 300 "$work/reply" | tail -c 200
echo
start static "${respond[@]}"
static_pid=${servers[-1]}
static_port=$(port_of static)

if [[ $mode == load ]]; then
  echo "== waiter server (posctl waiter-serve)"
  wrk -t2 -c16 -d"${seconds}s" --latency -H "x-morvado-token: $token" "$base/api/tables"
  echo "== static responder of the same bytes"
  wrk -t2 -c16 -d"${seconds}s" --latency "http://127.0.0.1:$static_port/api/tables"

  # The register with its devices screen open, 20 approved phones asking in turn and, at every 21st request, one
  # waiting for approval asking whether it is approved yet.
  python3 - "$work/probe_preferences.json" "$work/tokens.lua" <<'EOF'
import hashlib, json, secrets, sys
prefs_file, lua_file = sys.argv[1], sys.argv[2]
tokens = [secrets.token_hex(16) for _ in range(20)]
waiting = secrets.token_hex(16)
devices = [{"tokenHash": hashlib.sha256(t.encode()).hexdigest(), "name": f"Phone {i + 1}",
            "pairedAt": "2025-01-01T10:00:00.000", "approved": True} for i, t in enumerate(tokens)]
devices.append({"tokenHash": hashlib.sha256(waiting.encode()).hexdigest(), "name": "Waiting phone",
                "pairedAt": "2025-01-01T10:00:00.000", "approved": False})
prefs = json.load(open(prefs_file))
prefs["waiter_devices_v1"] = json.dumps(devices, separators=(",", ":"))
json.dump(prefs, open(prefs_file, "w"))
with open(lua_file, "w") as lua:
    lua.write("local tokens = {" + ",".join(f'"{t}"' for t in tokens) + "}\n")
    lua.write(f'local waiting = "{waiting}"\n')
    lua.write("local n = 0\nrequest = function()\n  n = n + 1\n"
              "  if n % (#tokens + 1) == 0 then\n"
              "    return wrk.format(\"GET\", \"/api/status\", {[\"x-morvado-token\"] = waiting})\n  end\n"
              "  return wrk.format(\"GET\", \"/api/tables\", {[\"x-morvado-token\"] = tokens[n % #tokens + 1]})\nend\n")
EOF
  start probe "$benches/waiter_devices_probe" "$work/probe.sqlite" \
    --preferences "$work/probe_preferences.json"
  probe_port=$(port_of probe)
  echo "== the register with its Waiter phones screen open, 20 phones polling and one waiting for approval"
  echo start >&"$probe_in"
  wrk -t2 -c20 -d"${seconds}s" --latency -s "$work/tokens.lua" "http://127.0.0.1:$probe_port/api/tables"
  echo quit >&"$probe_in"
  for _ in $(seq 1 300); do grep -q "UI turns" "$work/probe.out" && break; sleep 0.1; done
  grep "UI turns" "$work/probe.out"
  exit 0
fi

# One phone asking again and again on one connection; only those requests are counted.
ask() {
  python3 - "$1" "$token" "$2" <<'EOF'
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
# count <pid> <port> <callgrind file> <variable>: instructions per request of that server, into the variable.
count() {
  ask "$2" 50
  callgrind_control --instr=on "$1" >/dev/null 2>&1
  ask "$2" "$requests"
  callgrind_control --instr=off "$1" >/dev/null 2>&1
  kill "$1"
  wait "$1" || true
  printf -v "$4" '%s' "$(python3 -c "import sys; print(int(sys.argv[1]) / int(sys.argv[2]))" \
    "$(sed -n 's/^totals: //p' "$3" | tail -n 1)" "$requests")"
}
count "$waiter_pid" "$port" "$work/waiter.callgrind" waiter
count "$static_pid" "$static_port" "$work/static.callgrind" static
servers=()
python3 -c "import sys; w, s = float(sys.argv[1]), float(sys.argv[2]); print(f'{w:,.0f} instructions per GET /api/tables; '
  f'static responder of the same bytes {s:,.0f}; ratio {w / s:.1f}x')" "$waiter" "$static"
