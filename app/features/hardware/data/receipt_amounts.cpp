/*
 * Derives the tax and summary figures of a receipt from a stored bill. Splits by rate and by line
 * come from storedBillGst, while a bill that is no GST invoice gets its tax from the bill's single
 * tax amount. receiptSummaryRows chooses between the two and returns rows in print order, without
 * the grand total.
 */
#include "features/hardware/data/receipt_amounts.h"

#include "domain/gst_identification_number.h"
#include "domain/gst_split.h"
#include "domain/stored_bill_lines.h"
#include "features/hardware/data/receipt_texts.h"

namespace morvado {

// RawReceiptLayout reads the result by item index, so it has to hold one entry per item in the
// same order. Only the whole tax of a line is used, so the supply can stay unknown.
std::vector<double> receiptLineTaxes(const Bill& bill, const std::vector<BillItem>& items) {
  std::vector<double> taxes;
  taxes.reserve(items.size());
  for (const LineGstShare& line : storedBillGst(bill, items, GstSupply::unknown).lines) {
    taxes.push_back(line.tax.rupees());
  }
  return taxes;
}

double billTotalUnits(const std::vector<BillItem>& items) {
  double units = 0.0;
  for (const BillItem& item : items) units += item.quantity;
  return units;
}

std::vector<ReceiptTaxRow> receiptTaxLines(const Bill& bill, const QString& shopTaxId) {
  const std::optional<QString> shopState = stateCodeFromGstin(shopTaxId);
  // The split needs the shop's state, a place of supply and some tax; if one is missing, a single
  // "Tax:" row is returned, even for 0. Equal states give CGST and SGST, different ones IGST.
  if (shopState && bill.placeOfSupply && bill.taxAmount > 0) {
    const bool interState = *bill.placeOfSupply != *shopState;
    const GstSplit split = splitGst(interState, Money::clampedFromRupees(bill.taxAmount));
    if (interState) return {{.amount = split.igst.rupees(), .label = QStringLiteral("IGST:")}};
    return {{.amount = split.cgst.rupees(), .label = QStringLiteral("CGST:")},
            {.amount = split.sgst.rupees(), .label = QStringLiteral("SGST:")}};
  }
  return {{.amount = bill.taxAmount, .label = QStringLiteral("Tax:")}};
}

// An invoice number of spaces alone counts as none.
bool isGstInvoice(const Bill& bill) { return bill.invoiceNo && !bill.invoiceNo->trimmed().isEmpty(); }

namespace {

std::vector<ReceiptSummaryRow> gstRateRows(const Bill& bill, const std::vector<BillItem>& items,
                                           const QString& shopTaxId) {
  const BillGstShares gst = storedBillGst(bill, items, gstSupplyOf(bill.placeOfSupply, shopTaxId));
  std::vector<ReceiptSummaryRow> rows;
  for (const RateGstRow& rate : gst.rates) {
    const auto label = [&](const char* kind, double percent) {
      return QStringLiteral("%1 @%2%:").arg(QLatin1String(kind), gstRateText(percent));
    };
    const double percent = rate.rate.value();
    switch (gst.supply) {
      case GstSupply::interState: rows.push_back({label("IGST", percent), rate.igst.rupees()}); break;
      case GstSupply::intraState:
        // Within a state the rate is halved for the labels: 18 percent is shown as 9 for CGST and
        // 9 for SGST.
        rows.push_back({label("CGST", percent / 2), rate.cgst.rupees()});
        rows.push_back({label("SGST", percent / 2), rate.sgst.rupees()});
        break;
      case GstSupply::unknown: rows.push_back({label("GST", percent), rate.tax.rupees()}); break;
    }
  }
  return rows;
}

}  // namespace

std::vector<ReceiptSummaryRow> receiptSummaryRows(const Bill& bill, const std::vector<BillItem>& items,
                                                  const ReceiptColumnSettings& columns, const QString& shopTaxId) {
  const bool discounted = bill.discountAmount > 0;
  const bool gstInvoice = isGstInvoice(bill) && bill.taxAmount > 0;
  // A discount or a GST invoice with tax forces the summary even when the format hides prices and
  // the tax line.
  if (!columns.showPrice && !columns.showTaxLine && !discounted && !gstInvoice) return {};
  // The subtotal is worked back from the total: 1,050 with 50 tax and 100 discount gives 1,050 -
  // 50 + 100 = 1,100.
  std::vector<ReceiptSummaryRow> rows{
      {QStringLiteral("Subtotal:"),
       (Money::clampedFromRupees(bill.totalAmount) - Money::clampedFromRupees(bill.taxAmount) +
        Money::clampedFromRupees(bill.discountAmount))
           .rupees()}};
  if (discounted) rows.push_back({QStringLiteral("Discount:"), bill.discountAmount, QStringLiteral("-")});
  // A GST invoice lists its tax by rate whatever showTaxLine says; the setting matters only for
  // other bills.
  if (gstInvoice) {
    for (ReceiptSummaryRow& row : gstRateRows(bill, items, shopTaxId)) rows.push_back(std::move(row));
  } else if (columns.showTaxLine && bill.taxAmount > 0) {
    for (const ReceiptTaxRow& row : receiptTaxLines(bill, shopTaxId)) rows.push_back({row.label, row.amount});
  }
  return rows;
}

}  // namespace morvado
