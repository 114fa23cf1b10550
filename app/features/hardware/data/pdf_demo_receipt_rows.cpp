/*
 * Lays out a fixed sample receipt with the same rule, column header, font size and money helpers
 * as a real bill. The rows go in from top to bottom, with the fonts sized to the paper through
 * receiptFontSize. The PDF made here and the generator's drawn demo page share addDemoReceiptRows,
 * so both hold the same content.
 */
#include "features/hardware/data/pdf_demo_receipt_rows.h"

#include "features/hardware/data/pdf_receipt_rows.h"
#include "features/hardware/data/receipt_texts.h"

namespace morvado {

namespace {

// Shapes only the column header: item, quantity, price and total, without tax. The sample line
// below it is written by hand and does not follow these columns.
ReceiptColumnSettings demoColumns() {
  return {.itemHeader = QStringLiteral("Item"),
          .qtyHeader = QStringLiteral("Qty"),
          .priceHeader = QStringLiteral("Price"),
          .taxHeader = QStringLiteral("Tax"),
          .totalHeader = QStringLiteral("Total"),
          .showQty = true,
          .showPrice = true,
          .showTax = false,
          .showTaxLine = true,
          .showItemDecimals = true};
}

}  // namespace

void addDemoReceiptRows(PdfRollRows& rows, const QString& currencySymbol, int paperWidthMm,
                        bool currencySymbolTotalOnly, const QDateTime& printedAt, const PdfFontPair& fonts) {
  const auto font = [&](double base, bool bold = false) {
    return fonts.font(receiptFontSize(paperWidthMm, base), bold);
  };
  rows.paragraph(QStringLiteral("STRICT · %1mm").arg(paperWidthMm), font(14, true), Qt::AlignHCenter);
  addReceiptRule(rows);
  rows.leftRight(QStringLiteral("Bill #0"), formatReceiptDateTime(printedAt), font(9));
  addReceiptRule(rows);
  addReceiptColumnHeader(rows, fonts, paperWidthMm, demoColumns());
  addReceiptRule(rows);
  // The symbol is written out here even when currencySymbolTotalOnly is set, so its glyph appears
  // outside the total as well.
  rows.paragraph(QStringLiteral("Test Item ") + currencySymbol + QStringLiteral(" Unicode চ"), font(10),
                 Qt::AlignLeft);
  rows.leftRight(QStringLiteral("  1  ") + receiptMoney(currencySymbol, currencySymbolTotalOnly, 10), QString(),
                 font(10));
  addReceiptRule(rows);
  // The final true marks the grand total, which keeps its symbol even when currencySymbolTotalOnly
  // is set.
  rows.leftRight(QStringLiteral("TOTAL:"), receiptMoney(currencySymbol, currencySymbolTotalOnly, 10, true),
                 font(13, true));
  addReceiptRule(rows);
  rows.paragraph(QStringLiteral("Unicode: ") + currencySymbol + QStringLiteral(" চ é ✓"), font(10), Qt::AlignHCenter);
  rows.paragraph(QStringLiteral("Thank you!"), font(11), Qt::AlignHCenter);
}

QByteArray renderDemoReceiptPdf(const QString& currencySymbol, int paperWidthMm, bool currencySymbolTotalOnly,
                                const QDateTime& printedAt, const PdfFontPair& fonts) {
  return buildRollPdf(paperWidthMm, [&](PdfRollRows& rows) {
    addDemoReceiptRows(rows, currencySymbol, paperWidthMm, currencySymbolTotalOnly, printedAt, fonts);
  });
}

}  // namespace morvado
