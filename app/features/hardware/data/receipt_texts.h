// The texts of a receipt's lines that every receipt path shares: quantities,
// amounts, the date and bill number, the shop's tax id, the context lines
// (void, table and order type, cashier, buyer GSTIN) and the payment line.
//
//   formatReceiptQty(1.5) == "1.5";  formatReceiptAmount(40, false) == "40"
//   receiptBillNumberLabel(bill) == "Bill #: 17"   // "Invoice #: INV/2025-26/0001" with a GST invoice
#pragma once

#include "core/database/generated/bills_table.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace morvado {

// Whole quantities without decimals; others with up to three (1.5, 0.25, 0.125).
QString formatReceiptQty(double quantity);
// Two decimals; without `showDecimals` a whole amount loses its ".00".
QString formatReceiptAmount(double amount, bool showDecimals);

QString formatReceiptDate(const QDateTime& at);      // 05/03/2025
QString formatReceiptTime(const QDateTime& at);      // 09:07, 24-hour
QString formatReceiptDateTime(const QDateTime& at);  // 05/03/2025 09:07

// "Dine-in", "Takeaway", "Delivery" for the stored order types; any other text as it is.
QString receiptOrderTypeLabel(const QString& stored);
QString receiptBillNumberLabel(const Bill& bill);
// The number label and the date on one line, the date at its right end; none
// when they do not fit the paper's line.
std::optional<QString> receiptBillDateSingleLine(const Bill& bill, int paperWidthMm);
// "GSTIN: " for a valid GSTIN on a bill with a place of supply, else "Tax: " and the id as stored.
QString receiptTaxIdLabel(const QString& taxId, const Bill& bill);
QStringList receiptContextLines(const Bill& bill);
QString receiptPaymentLine(const QString& mode);
QString receiptHsnLine(const QString& code);
// "5", "2.5", "0.125": a tax rate in percent as a person writes it.
QString gstRateText(double percent);

}  // namespace morvado
