#!/bin/bash
# The layering check against small trees made for it: each include against the
# order is named with its file and line, and a tree that keeps the order passes.
#   tests/layering/check_layering_refuses.sh scripts/check-layering app <QtWidgets folder>
set -u
check=$1 realApp=$2 qtWidgets=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

put() {  # put <tree> <file> <included>...
  local tree=$1 file=$2; shift 2
  mkdir -p "$(dirname "$work/$tree/$file")"
  : >"$work/$tree/$file"
  for included in "$@"; do printf '#include "%s"\n' "$included" >>"$work/$tree/$file"; done
}

expect() {  # expect <tree> <exit code> <text the output must hold, or "">
  local tree=$1 code=$2 text=$3 out status
  out=$("$check" "$work/$tree" "$qtWidgets" 2>&1)
  status=$?
  if [ "$status" -ne "$code" ] || { [ -n "$text" ] && ! grep -qF -- "$text" <<<"$out"; }; then
    echo "FAIL $tree: wanted exit $code and \"$text\"; got exit $status:"
    echo "$out"
    failures=$((failures + 1))
  fi
}

put kept features/settings/data/shop.h "core/utils/clock.h" "domain/money.h"
put kept features/billing/data/bills.cpp "features/settings/data/shop.h" "features/inventory/data/items.h"
put kept features/inventory/data/items.h
put kept features/billing/presentation/screen.cpp "features/billing/data/bills.cpp" "features/inventory/presentation/editor.h" "core/widgets/card.h"
put kept features/inventory/presentation/editor.h
expect kept 0 ""

put upData features/billing/data/bills.cpp "domain/money.h" "features/kitchen/data/tables.h"
put upData features/kitchen/data/tables.h
expect upData 1 "features/billing/data/bills.cpp:2: features/billing includes features/kitchen/data/tables.h, of a feature above it"

put upScreen features/staff/presentation/refused.cpp "features/billing/presentation/billing_routes.h"
put upScreen features/billing/presentation/billing_routes.h
expect upScreen 1 "features/staff/presentation/refused.cpp:1: features/staff includes features/billing/presentation/billing_routes.h, of a feature above it"

put intoApp features/gst/presentation/gst_routes.cpp "app/app_router.h"
expect intoApp 1 "features/gst/presentation/gst_routes.cpp:1: a feature includes app/app_router.h"

put dataShows features/hardware/data/printer.cpp "features/hardware/presentation/preview.h"
put dataShows features/hardware/presentation/preview.h
expect dataShows 1 "features/hardware/data/printer.cpp:1: a data half includes features/hardware/presentation/preview.h"

put ring features/waiter/web/pages.cpp "features/waiter/presentation/server.h"
put ring features/waiter/presentation/server.h "features/waiter/web/pages.h"
put ring features/waiter/web/pages.h
expect ring 1 "folders include each other in a ring: features/waiter/presentation -> features/waiter/web -> features/waiter/presentation"

put unplaced features/loyalty/data/points.h
expect unplaced 1 "features/loyalty has no place in the order of scripts/check-layering"

# The program's own tree with one include turned upward.
cp -r "$realApp" "$work/real"
printf '#include "features/kitchen/data/table_service.h"\n' >>"$work/real/features/billing/data/bill_repository.cpp"
line=$(wc -l <"$work/real/features/billing/data/bill_repository.cpp")
expect real 1 "features/billing/data/bill_repository.cpp:$line: features/billing includes features/kitchen/data/table_service.h, of a feature above it"

[ "$failures" -eq 0 ] && echo "all cases refused or passed as they should"
exit $((failures > 0))
