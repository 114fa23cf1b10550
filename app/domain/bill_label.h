// How a bill is named in lists, titles and messages: "Invoice INV/2025-26/0007"
// for a GST invoice, else "Bill #12", or "Bill #<id>" for an old bill without a number.
// A bill is any row with the bills table's id and numbers (a live bill, an archived one read back).
#pragma once

#include <QString>

#include <concepts>
#include <cstdint>
#include <optional>

namespace morvado {

template <class BillRow>
concept NumberedBillRow = requires(const BillRow& bill) {
  { bill.id } -> std::convertible_to<std::int64_t>;
  { bill.billNumber } -> std::convertible_to<std::optional<std::int64_t>>;
  { bill.invoiceNo } -> std::convertible_to<std::optional<QString>>;
};

template <NumberedBillRow BillRow>
QString formatBillLabel(const BillRow& bill) {
  // An empty invoice number still marks a GST invoice.
  if (bill.invoiceNo) return QStringLiteral("Invoice ") + *bill.invoiceNo;
  return QStringLiteral("Bill #") + QString::number(bill.billNumber.value_or(bill.id));
}

}  // namespace morvado
