// The receipt of the strict print mode: the bill's roll PDF, rasterised by the
// PDF plugin at the paper's dots, so the printer prints exactly the PDF.
//
//   QByteArray bytes = co_await buildStrictReceiptBytes(ref.read(platformMessengerProvider), job);
#pragma once

#include "core/services/platform_messenger.h"
#include "features/hardware/data/pdf_receipt_rows.h"
#include "features/hardware/data/raster_encoder.h"
#include "features/hardware/data/raw_receipt_text.h"

#include <memory>

namespace morvado {

// The same bill, lines, texts and paper as the raw receipt of `job`.
PdfReceiptJob pdfReceiptJobOf(const RawReceiptJob& job);

// How the page is rasterised and encoded: a Bluetooth LE printer gets the safe
// raster; a printer queue the full one. Either way the job's feed and cut.
RasterOptions strictReceiptRasterOptions(const RawReceiptJob& job, bool forBluetooth = false);
// A Bluetooth LE printer gets the safe raster in bands; a printer queue the full one.
Task<QByteArray> buildStrictReceiptBytes(std::shared_ptr<PlatformMessenger> messenger, RawReceiptJob job,
                                         bool forBluetooth = false);

}  // namespace morvado
