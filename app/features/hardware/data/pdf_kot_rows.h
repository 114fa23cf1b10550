// The kitchen order ticket of the strict print mode as a roll PDF: the title,
// the caller's header lines, then each item with its quantity, all in bold at
// one base size (10 pt, 8.5 pt on 58 mm paper) that does not scale further.
#pragma once

#include "features/hardware/data/pdf_fonts.h"
#include "features/hardware/data/raw_kot_text.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

namespace morvado {

// Whole quantities without decimals, others with three less their trailing
// zeros: "3", "1.5", "0.25".
QString formatPdfKotQty(double quantity);

QByteArray renderKotPdf(const QStringList& headerLines, const std::vector<KotLine>& lines, int paperWidthMm,
                        const QString& title, const PdfFontPair& fonts);

}  // namespace morvado
