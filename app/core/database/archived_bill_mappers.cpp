/*
 * Each conversion hands one type's fields() straight to the other's fromFields() and names no
 * column, so a column added to only one table of a pair would break the match.
 */
#include "core/database/archived_bill_mappers.h"

namespace morvado {

ArchivedBillsCompanion archivedBillCompanionFromBill(const Bill& bill) {
  return ArchivedBillsCompanion::fromFields(bill.fields());
}

ArchivedBillItemsCompanion archivedBillItemCompanionFromBillItem(const BillItem& line) {
  return ArchivedBillItemsCompanion::fromFields(line.fields());
}

Bill billFromArchived(const ArchivedBill& row) { return Bill::fromFields(row.fields()); }

BillItem billItemFromArchived(const ArchivedBillItem& row) { return BillItem::fromFields(row.fields()); }

}  // namespace morvado
