#include "features/hardware/data/receipt_amounts.h"

#include "core/utils/money.h"
#include "domain/gst_identification_number.h"
#include "domain/gst_split.h"

#include <cmath>

namespace morvado {

double billItemTax(const BillItem& item) {
  if (item.taxPercent <= 0) return 0;
  const double gross = item.itemPrice * item.quantity;
  const double discount =
      item.discountAmount > 0 ? item.discountAmount * item.quantity : item.discountPercent / 100 * gross;
  double tax = item.total - (gross - discount);
  // Within a paisa of nothing: the price included the tax.
  if (std::abs(tax) < 0.011) tax = item.total - item.total * 100 / (item.taxPercent + 100);
  return roundMoney(tax);
}

double billTotalUnits(const std::vector<BillItem>& items) {
  double units = 0.0;
  for (const BillItem& item : items) units += item.quantity;
  return units;
}

std::vector<ReceiptTaxRow> receiptTaxLines(const Bill& bill, const QString& shopTaxId) {
  const std::optional<QString> shopState = stateCodeFromGstin(shopTaxId);
  if (shopState && bill.placeOfSupply && bill.taxAmount > 0) {
    const bool interState = *bill.placeOfSupply != *shopState;
    const GstSplit split = splitGst(interState, bill.taxAmount);
    if (interState) return {{.amount = split.igst, .label = QStringLiteral("IGST:")}};
    return {{.amount = split.cgst, .label = QStringLiteral("CGST:")},
            {.amount = split.sgst, .label = QStringLiteral("SGST:")}};
  }
  return {{.amount = bill.taxAmount, .label = QStringLiteral("Tax:")}};
}

}  // namespace morvado
