// Amounts a receipt prints that the bill does not store as such: each line's
// part of the bill's tax, the units sold, the tax rows of the totals block
// (CGST and SGST inside the shop's state, IGST across states, else one "Tax:"
// row) and the whole summary block above the grand total.
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "features/hardware/data/receipt_format_settings.h"

#include <QString>

#include <vector>

namespace morvado {

// The tax column, in the order of `items`: each line's part of the bill's tax
// (storedBillGst of stored_bill_lines.h) in rupees, a bill discount taken off
// in proportion, so the column adds up to the tax rows below it.
std::vector<double> receiptLineTaxes(const Bill& bill, const std::vector<BillItem>& items);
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
