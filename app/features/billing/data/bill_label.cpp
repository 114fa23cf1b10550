#include "features/billing/data/bill_label.h"

namespace morvado {

QString formatBillLabel(const Bill& bill) {
  // An empty invoice number still marks a GST invoice.
  if (bill.invoiceNo) return QStringLiteral("Invoice ") + *bill.invoiceNo;
  return QStringLiteral("Bill #") + QString::number(bill.billNumber.value_or(bill.id));
}

}  // namespace morvado
