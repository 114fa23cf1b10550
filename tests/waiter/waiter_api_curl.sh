#!/usr/bin/env bash
# The waiter API as a phone meets it, with curl against `posctl waiter-serve` on
# a fresh restaurant database (tables "T 1" and "T 2", KOTs to the kitchen
# display only):
#   tests/waiter/waiter_api_curl.sh build/tools/posctl
# Wrong codes come from 127.0.0.2, so the pairing limit they reach leaves the
# phone on 127.0.0.1 free to pair.
set -euo pipefail
posctl=$1
work=$(mktemp -d)
server=""
cleanup() {
  [[ -n $server ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
check() {  # check <what> <expected> <actual>
  if [[ $2 == "$3" ]]; then
    passed=$((passed + 1))
    echo "ok: $1"
  else
    failed=$((failed + 1))
    echo "FAILED: $1: expected [$2], got [$3]"
  fi
}
json() {  # json <file> <python expression over j>
  python3 -c "import json,sys; j=json.load(open(sys.argv[1])); print($2)" "$1"
}

db=$work/cartello.sqlite
cat > "$work/preferences.json" <<'JSON'
{"table_management_enabled": true, "kitchen_printer_mode": "none",
 "dining_tables_v1": "[{\"id\":\"T 1\",\"name\":\"Table 1\",\"occupied\":false},{\"id\":\"T 2\",\"name\":\"Table 2\",\"occupied\":false}]"}
JSON
"$posctl" seed "$db" restaurant >/dev/null

mkfifo "$work/commands"
"$posctl" waiter-serve "$db" --port 0 --discovery-port 0 <"$work/commands" >"$work/out" 2>"$work/err" &
server=$!
exec 3>"$work/commands"
for _ in $(seq 1 300); do
  grep -q "pairing code" "$work/out" 2>/dev/null && break
  kill -0 "$server" 2>/dev/null || { cat "$work/err"; exit 1; }
  sleep 0.1
done
first=$(head -n 1 "$work/out")
port=$(sed -E 's|.*:([0-9]+)/ .*|\1|' <<<"$first")
code=$(sed -E 's|.*pairing code ([0-9]{6}).*|\1|' <<<"$first")
base=http://127.0.0.1:$port
echo "server: $first"

status() { curl -s -o "$work/body" -D "$work/headers" -w '%{http_code}' "$@"; }

check "the waiter page" 200 "$(status "$base/")"
check "the page is not kept" "cache-control: no-store" "$(grep -i '^cache-control' "$work/headers" | tr -d '\r')"

wrong=$(( (10#$code + 1) % 900000 + 100000 ))
for attempt in 1 2 3 4 5; do
  check "wrong code $attempt" 403 "$(status --interface 127.0.0.2 -H 'content-type: application/json' \
    -d "{\"code\":\"$wrong\",\"device\":\"curl\"}" "$base/api/pair")"
done
check "the sixth try is held back" 429 "$(status --interface 127.0.0.2 -H 'content-type: application/json' \
  -d "{\"code\":\"$code\",\"device\":\"curl\"}" "$base/api/pair")"

check "the right code" 200 "$(status -H 'content-type: application/json' \
  -d "{\"code\":\"$code\",\"device\":\"curl phone\"}" "$base/api/pair")"
token=$(json "$work/body" "j['token']")
check "a token of 32 hexadecimal digits" yes "$([[ $token =~ ^[0-9a-f]{32}$ ]] && echo yes || echo no)"
auth=(-H "x-morvado-token: $token" -H 'content-type: application/json')

check "the menu while waiting for approval" 403 "$(status "${auth[@]}" "$base/api/menu")"
check "the refusal says it waits" True "$(json "$work/body" "j.get('pending')")"

grep -q "pending curl phone" "$work/out" || sleep 1
echo approve >&3
for _ in $(seq 1 100); do grep -q "approved curl phone" "$work/out" && break; sleep 0.1; done
status "${auth[@]}" "$base/api/status" >/dev/null
check "approved on the register" True "$(json "$work/body" "j['approved']")"

check "a table by its id" 200 "$(status "${auth[@]}" "$base/api/tables/T%201")"
check "the table's name" "Table 1" "$(json "$work/body" "j['name']")"

status "${auth[@]}" "$base/api/menu" >/dev/null
item=$(json "$work/body" "j['items'][0]['id']")
order="{\"orderId\":\"0123456789abcdef0123456789abcdef\",\"tableId\":\"T 1\",\"lines\":[{\"itemId\":$item,\"qty\":2}]}"
check "an order" 200 "$(status "${auth[@]}" -d "$order" "$base/api/orders")"
cp "$work/body" "$work/first"
check "the order printed a KOT" printed "$(json "$work/first" "j['kot']")"
check "the same order again" 200 "$(status "${auth[@]}" -d "$order" "$base/api/orders")"
check "the identical reply" same "$(cmp -s "$work/first" "$work/body" && echo same || echo different)"
status "${auth[@]}" "$base/api/kitchen" >/dev/null
check "one KOT in the kitchen" 1 "$(json "$work/body" "len(j['tickets'])")"

head -c 262145 /dev/zero | tr '\0' ' ' >"$work/large"
check "a body over the limit" 413 "$(status "${auth[@]}" --data-binary @"$work/large" "$base/api/orders")"
check "malformed JSON" 400 "$(status "${auth[@]}" -d '{"orderId": ' "$base/api/orders")"
check "a broken table id" 500 "$(status "${auth[@]}" "$base/api/tables/T%2")"
check "the register logged the failure" yes "$(grep -q "Waiter request failed" "$work/out" "$work/err" && echo yes || echo no)"
check "the token is in none of its output" absent "$(grep -qF "$token" "$work/out" "$work/err" && echo present || echo absent)"

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
