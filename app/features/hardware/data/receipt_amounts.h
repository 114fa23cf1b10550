// Amounts a receipt prints that the bill does not store as such: the tax held
// in one line, the units sold, and the tax rows of the totals block (CGST and
// SGST inside the shop's state, IGST across states, else one "Tax:" row).
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"

#include <QString>

#include <vector>

namespace morvado {

// The line's tax as the bill was priced (storedLineTax).
double billItemTax(const BillItem& item);
double billTotalUnits(const std::vector<BillItem>& items);

struct ReceiptTaxRow {
  double amount = 0;
  QString label;
  bool operator==(const ReceiptTaxRow&) const = default;
};

std::vector<ReceiptTaxRow> receiptTaxLines(const Bill& bill, const QString& shopTaxId);

}  // namespace morvado
