/*
 * Draws a kitchen ticket from top to bottom onto a roll PDF, with item names and quantities but no
 * amounts. The column header and the item lines both go through nameAndQty, which measures the
 * quantity first, so each of these lines sets its own column widths.
 */
#include "features/hardware/data/pdf_kot_rows.h"

#include "features/hardware/data/pdf_roll_rows.h"

#include <cmath>

namespace morvado {

namespace {

constexpr double kNameQtyGap = 6;
constexpr double kItemSpace = 2;

void divider(PdfRollRows& rows) { rows.rule(0.8, 3, 3, 1); }

// The name takes all the width the quantity leaves.
void nameAndQty(PdfRollRows& rows, const QString& name, const QString& qty, const QFont& font) {
  const double qtyWidth = rows.textWidth(qty, font) + 0.5;  // no rounding may push the last digit out
  rows.cells({{.text = name, .parts = 1, .wraps = true}, {.text = qty, .width = qtyWidth, .align = Qt::AlignRight}},
             font, kNameQtyGap);
}

}  // namespace

QString formatPdfKotQty(double quantity) {
  // Whole quantities leave here, since the stripping below stops at the decimal point and would
  // turn 10 into "10.".
  if (quantity == std::floor(quantity)) return QString::number(quantity, 'f', 0);
  QString text = QString::number(quantity, 'f', 3);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  return text;
}

QByteArray renderKotPdf(const QStringList& headerLines, const std::vector<KotLine>& lines, int paperWidthMm,
                        const QString& title, const PdfFontPair& fonts) {
  // On 58 mm paper this gives a title of 14.5 pt, header lines of 9.5 and items of 11.5; on wider
  // paper 16, 11 and 13.
  const double base = paperWidthMm > 58 ? 10 : 8.5;
  return buildRollPdf(paperWidthMm, [&](PdfRollRows& rows) {
    rows.paragraph(title, fonts.font(base + 6, true), Qt::AlignHCenter);
    rows.space(4);
    for (const QString& line : headerLines) rows.paragraph(line, fonts.font(base + 1, true), Qt::AlignLeft);
    divider(rows);
    nameAndQty(rows, QStringLiteral("Item"), QStringLiteral("Qty"), fonts.font(base, true));
    divider(rows);
    for (const KotLine& line : lines) {
      rows.space(kItemSpace);
      nameAndQty(rows, line.name, formatPdfKotQty(line.qty), fonts.font(base + 3, true));
      rows.space(kItemSpace);
    }
    divider(rows);
  });
}

}  // namespace morvado
