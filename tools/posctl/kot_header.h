// The kitchen ticket of a bill fixture: its header lines (number, table, order
// type, cashier) and its lines, as the kitchen printing hands them over.
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "features/hardware/data/raw_kot_text.h"

#include <QStringList>

#include <vector>

namespace posctl {

QStringList kotHeaderLines(const morvado::Bill& bill);
std::vector<morvado::KotLine> kotLines(const std::vector<morvado::BillItem>& items);

}  // namespace posctl
