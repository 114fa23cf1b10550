// The receipt of the strict print mode: the bill's roll receipt page drawn
// straight at the paper's dots by the same painting that draws its roll PDF,
// so the printer prints what that PDF shows, dot for dot as near as two
// rasterisers agree, without writing the PDF and reading it back.
//
//   QByteArray bytes = co_await buildStrictReceiptBytes(job);
#pragma once

#include "core/utils/task.h"
#include "features/hardware/data/pdf_receipt_rows.h"
#include "features/hardware/data/raster_encoder.h"
#include "features/hardware/data/raw_receipt_text.h"

#include <QDateTime>

namespace morvado {

// The same bill, lines, texts and paper as the raw receipt of `job`.
PdfReceiptJob pdfReceiptJobOf(const RawReceiptJob& job);

// How the page is drawn and encoded: a Bluetooth LE printer gets the safe
// raster (drawn at 120 dpi, then scaled to the paper's dots) in bands; a printer
// queue the full one at 203 dpi. Either way the job's feed and cut.
RasterOptions strictReceiptRasterOptions(const RawReceiptJob& job, bool forBluetooth = false);
// Drawn and encoded off the UI thread.
Task<QByteArray> buildStrictReceiptBytes(RawReceiptJob job, bool forBluetooth = false);
// The printer test's demo receipt on the same path.
Task<QByteArray> buildStrictDemoReceiptBytes(QString currencySymbol, int paperWidthMm, bool currencySymbolTotalOnly,
                                             QDateTime printedAt, RasterOptions options);

}  // namespace morvado
