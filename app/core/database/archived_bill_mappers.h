// Moving bills into the archive and reading them back. Archived bills and lines
// have the same fields, in the same order, as live ones, and keep their ids;
// every field is carried as it is, a null as a present NULL (never absent, so
// no column default can take its place).
#pragma once

#include "core/database/generated/archived_bill_items_table.h"
#include "core/database/generated/archived_bills_table.h"
#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"

namespace morvado {

ArchivedBillsCompanion archivedBillCompanionFromBill(const Bill& bill);
ArchivedBillItemsCompanion archivedBillItemCompanionFromBillItem(const BillItem& line);
Bill billFromArchived(const ArchivedBill& row);
BillItem billItemFromArchived(const ArchivedBillItem& row);

}  // namespace morvado
