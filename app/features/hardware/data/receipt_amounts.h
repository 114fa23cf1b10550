// Amounts a receipt prints that the bill does not store as such: the tax held
// in one line, the units sold, the tax rows of the totals block (CGST and SGST
// inside the shop's state, IGST across states, else one "Tax:" row) and the
// whole summary block above the grand total.
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "features/hardware/data/receipt_format_settings.h"

#include <QString>

#include <vector>

namespace morvado {

// The line's stored tax (storedLineTax of stored_bill_lines.h) in rupees.
double billItemTax(const BillItem& item);
double billTotalUnits(const std::vector<BillItem>& items);

struct ReceiptTaxRow {
  double amount = 0;
  QString label;
  bool operator==(const ReceiptTaxRow&) const = default;
};

std::vector<ReceiptTaxRow> receiptTaxLines(const Bill& bill, const QString& shopTaxId);

// A GST tax invoice is a bill stored with an invoice number.
bool isGstInvoice(const Bill& bill);

struct ReceiptSummaryRow {
  QString label;
  double amount = 0;
  QString prefix;  // "-" for the discount
};

// "Subtotal:", "Discount:" and the tax rows, in that order; none when the
// format shows neither prices nor the tax line. A discount is always shown, so
// the lines add up to the total, and a GST invoice always shows its tax by
// rate ("CGST @2.5%:", "SGST @2.5%:" or "IGST @5%:"), split as the bill stored it.
std::vector<ReceiptSummaryRow> receiptSummaryRows(const Bill& bill, const std::vector<BillItem>& items,
                                                  const ReceiptColumnSettings& columns, const QString& shopTaxId);

}  // namespace morvado
