// The look-ups of the returns screen: which bill a typed "Bill #" names, and
// which lines may come back in fractions (weighed goods).
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/bill_items_table.h"
#include "core/utils/task.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace morvado {

// The bill a receipt names "Bill #<number>": its bill number, or its id when it
// has none. Numbers restart daily in daily numbering, so of several the newest
// (highest id) is taken; live and archived bills alike. None when no bill has it.
Task<std::optional<std::int64_t>> findBillIdByNumber(std::shared_ptr<AppDatabase> database, std::int64_t number);

// The bill a typed "Bill #" names: digits as findBillIdByNumber reads them; any other text the invoice number a GST
// receipt prints (the newest bill of it), else a credit note's number, naming the bill it took goods back from.
// Letter case and blanks around it do not count. None when nothing has it.
Task<std::optional<std::int64_t>> findBillIdForReturn(std::shared_ptr<AppDatabase> database, QString typed);

// The items among `lines` sold in a unit that may be fractional (kg, litre…).
Task<std::set<std::int64_t>> fractionalItemsOf(std::shared_ptr<AppDatabase> database, std::vector<BillItem> lines);

}  // namespace morvado
