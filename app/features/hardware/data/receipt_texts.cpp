/*
 * Turns bill values into the short texts printed on a receipt. The functions keep no state between
 * calls and mostly work alone; the one-line bill header combines the number label with the date
 * and time, and the context lines reuse the order type label. Optional bill fields decide which
 * wording is chosen and which lines appear.
 */
#include "features/hardware/data/receipt_texts.h"

#include "core/utils/currency.h"
#include "domain/gst_identification_number.h"
#include "domain/gst_state_codes.h"
#include "features/hardware/data/paper_geometry.h"

#include <QRegularExpression>

#include <cmath>

namespace morvado {

namespace {

// Absent and empty are treated alike, but a text of spaces still counts as text.
bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

}  // namespace

QString formatReceiptQty(double quantity) {
  if (quantity == std::trunc(quantity)) return QString::number(quantity, 'f', 0);
  static const QRegularExpression kTrailingZeros(QStringLiteral("\\.?0+$"));
  // The pattern takes the point along with the zeros when no decimals remain: 1.5 goes from
  // "1.500" to "1.5", and 2.0004 from "2.000" to "2".
  return QString::number(quantity, 'f', 3).remove(kTrailingZeros);
}

QString formatReceiptAmount(double amount, bool showDecimals) {
  QString text = formatAmountDecimals(amount);
  // Only a zero fraction is dropped; 40.50 keeps both decimals even with decimals off.
  if (!showDecimals && text.endsWith(QLatin1String(".00"))) text.chop(3);
  return text;
}

QString formatReceiptDate(const QDateTime& at) { return at.toString(QStringLiteral("dd/MM/yyyy")); }

QString formatReceiptTime(const QDateTime& at) { return at.toString(QStringLiteral("HH:mm")); }

QString formatReceiptDateTime(const QDateTime& at) {
  return formatReceiptDate(at) + QLatin1Char(' ') + formatReceiptTime(at);
}

QString receiptOrderTypeLabel(const QString& stored) {
  if (stored == QLatin1String("dine_in")) return QStringLiteral("Dine-in");
  if (stored == QLatin1String("takeaway")) return QStringLiteral("Takeaway");
  if (stored == QLatin1String("delivery")) return QStringLiteral("Delivery");
  return stored;
}

QString receiptBillNumberLabel(const Bill& bill) {
  if (bill.invoiceNo) return QStringLiteral("Invoice #: ") + *bill.invoiceNo;
  // A bill without a number of its own is identified by its database id.
  return QStringLiteral("Bill #: ") + QString::number(bill.billNumber.value_or(bill.id));
}

std::optional<QString> receiptBillDateSingleLine(const Bill& bill, int paperWidthMm) {
  const QString label = receiptBillNumberLabel(bill);
  const QString date = formatReceiptDateTime(bill.billDateTime);
  const int charsPerLine = receiptCharsPerLine(paperWidthMm);
  // The extra 1 keeps a space between the two. On a 32-character line "Bill #: 17" (10) and the
  // date (16) need 27 and fit, while "Invoice #: INV/2025-26/0001" (27) would need 44 and gives
  // none.
  if (charsPerLine < label.size() + date.size() + 1) return std::nullopt;
  return label.leftJustified(charsPerLine - date.size(), QLatin1Char(' ')) + date;
}

QString receiptTaxIdLabel(const QString& taxId, const Bill& bill) {
  // Both conditions must hold; a valid GSTIN on a bill without a place of supply is printed under
  // the plain label, unchanged.
  if (bill.placeOfSupply && isValidGstin(taxId)) return QStringLiteral("GSTIN: ") + taxId.trimmed().toUpper();
  return QStringLiteral("Tax: ") + taxId;
}

QStringList receiptContextLines(const Bill& bill) {
  QStringList lines;
  if (bill.status == QStringLiteral("voided")) lines << QStringLiteral("*** VOID ***");
  QStringList parts;
  if (hasText(bill.tableLabel)) parts << QStringLiteral("Table: ") + *bill.tableLabel;
  if (hasText(bill.orderType)) parts << receiptOrderTypeLabel(*bill.orderType);
  // Table and order type share one line, and the separator appears only when both are there.
  if (!parts.isEmpty()) lines << parts.join(QStringLiteral(" | "));
  if (hasText(bill.staffName)) lines << QStringLiteral("Cashier: ") + *bill.staffName;
  if (hasText(bill.customerGstin)) {
    lines << QStringLiteral("Buyer GSTIN: ") + *bill.customerGstin;
    // The place of supply is printed only beneath a buyer GSTIN, not for other bills that have one
    // stored.
    if (bill.placeOfSupply) lines << QStringLiteral("Place of supply: ") + placeOfSupplyLabel(bill.placeOfSupply);
  }
  return lines;
}

QString receiptPaymentLine(const QString& mode) { return QStringLiteral("Payment: ") + mode; }

QString receiptHsnLine(const QString& code) { return QStringLiteral("  HSN: ") + code; }

QString gstRateText(double percent) {
  // Three decimals guarantee a point in the text, so stripping zeros stops there and cannot eat
  // into the whole part: 10 becomes "10.000", then "10.", then "10".
  QString text = QString::number(percent, 'f', 3);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text;
}

}  // namespace morvado
