#include "features/hardware/data/receipt_amounts.h"

#include "domain/gst_identification_number.h"
#include "domain/gst_split.h"
#include "features/billing/data/stored_bill_lines.h"

#include <cmath>

namespace morvado {

double billItemTax(const BillItem& item) { return storedLineTax(item).rupees(); }

double billTotalUnits(const std::vector<BillItem>& items) {
  double units = 0.0;
  for (const BillItem& item : items) units += item.quantity;
  return units;
}

std::vector<ReceiptTaxRow> receiptTaxLines(const Bill& bill, const QString& shopTaxId) {
  const std::optional<QString> shopState = stateCodeFromGstin(shopTaxId);
  if (shopState && bill.placeOfSupply && bill.taxAmount > 0) {
    const bool interState = *bill.placeOfSupply != *shopState;
    const GstSplit split = splitGst(interState, Money::clampedFromRupees(bill.taxAmount));
    if (interState) return {{.amount = split.igst.rupees(), .label = QStringLiteral("IGST:")}};
    return {{.amount = split.cgst.rupees(), .label = QStringLiteral("CGST:")},
            {.amount = split.sgst.rupees(), .label = QStringLiteral("SGST:")}};
  }
  return {{.amount = bill.taxAmount, .label = QStringLiteral("Tax:")}};
}

}  // namespace morvado
