// The strict print mode's test receipt: the paper width, the column header,
// one sample line and a few letters outside Latin-1, so a test print shows
// that the receipt fonts and the rasterising work.
#pragma once

#include "features/hardware/data/pdf_fonts.h"
#include "features/hardware/data/pdf_roll_rows.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace morvado {

void addDemoReceiptRows(PdfRollRows& rows, const QString& currencySymbol, int paperWidthMm,
                        bool currencySymbolTotalOnly, const QDateTime& printedAt, const PdfFontPair& fonts);
QByteArray renderDemoReceiptPdf(const QString& currencySymbol, int paperWidthMm, bool currencySymbolTotalOnly,
                                const QDateTime& printedAt, const PdfFontPair& fonts);

}  // namespace morvado
