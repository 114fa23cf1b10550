/*
 * Turns a bill row and its item rows into what a kitchen ticket shows. The bill number label comes
 * first in the header; table, order type and staff follow only when present and not empty, so
 * table "T4" adds "Table: T4" and a missing one leaves no blank line.
 */
#include "kot_header.h"

#include "features/hardware/data/receipt_texts.h"

namespace posctl {

using namespace morvado;

QStringList kotHeaderLines(const Bill& bill) {
  QStringList header{receiptBillNumberLabel(bill)};
  if (bill.tableLabel && !bill.tableLabel->isEmpty()) header << QStringLiteral("Table: ") + *bill.tableLabel;
  if (bill.orderType && !bill.orderType->isEmpty()) header << QStringLiteral("Type: ") + receiptOrderTypeLabel(*bill.orderType);
  if (bill.staffName && !bill.staffName->isEmpty()) header << QStringLiteral("By: ") + *bill.staffName;
  return header;
}

std::vector<KotLine> kotLines(const std::vector<BillItem>& items) {
  std::vector<KotLine> lines;
  for (const BillItem& item : items) lines.push_back({.name = item.itemName, .qty = item.quantity});
  return lines;
}

}  // namespace posctl
