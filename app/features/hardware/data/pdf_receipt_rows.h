// The roll PDF receipt drawn from a completed bill: the same texts in the same
// order as the raw text receipt, in a proportional font whose sizes follow the
// paper width. The demo receipt reuses its sizes, money texts, rules and
// column header.
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "features/hardware/data/pdf_fonts.h"
#include "features/hardware/data/pdf_roll_rows.h"
#include "features/hardware/data/receipt_categories.h"
#include "features/hardware/data/receipt_format_settings.h"
#include "features/settings/data/shop_profile.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include <vector>

namespace morvado {

struct PdfReceiptJob {
  Bill bill;
  std::vector<BillItem> items;
  ShopProfile profile;
  CategoryNameByItemId categoryNameByItemId;  // filled only for category-wise receipts
  QString currencySymbol;
  ReceiptFormatSettings format;
  int paperWidthMm = 80;
  QStringList footerLines;  // resolved by resolveReceiptFooterLines
  bool currencySymbolTotalOnly = false;
};

// A base size scaled by the paper's dots over 576 and the step of its width
// (1 up to 58 mm, 1.08 up to 80 mm, 1.28 above).
double receiptFontSize(int paperWidthMm, double base);
// Two decimals (a whole amount loses ".00" without `showDecimals`), the symbol
// in front unless it stands on the grand total only.
QString receiptMoney(const QString& symbol, bool totalOnly, double amount, bool isGrandTotal = false,
                     bool showDecimals = true);
void addReceiptRule(PdfRollRows& rows);
void addReceiptColumnHeader(PdfRollRows& rows, const PdfFontPair& fonts, int paperWidthMm,
                            const ReceiptColumnSettings& columns);

// A null logo prints none.
void addReceiptRows(PdfRollRows& rows, const PdfReceiptJob& job, const PdfFontPair& fonts, const QImage& logo);
QByteArray renderReceiptPdf(const PdfReceiptJob& job, const PdfFontPair& fonts, const QImage& logo);

}  // namespace morvado
