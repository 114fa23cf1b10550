/*
 * Draws a receipt as an image and encodes it into printer bytes, both in a background task. A
 * bill's raw receipt job is first translated into a PDF job, so the page comes from the PDF
 * generator's own drawing; the demo receipt skips that step. One set of raster options governs
 * both drawing and encoding.
 */
#include "features/hardware/data/strict_receipt_bytes.h"

#include "core/utils/background.h"
#include "features/hardware/data/paper_geometry.h"
#include "features/hardware/data/pdf_raster.h"
#include "features/hardware/data/pdf_receipt_generator.h"

namespace morvado {

// Copies the fields and leaves the raw job intact, as its paper width is still needed for
// encoding.
PdfReceiptJob pdfReceiptJobOf(const RawReceiptJob& job) {
  return PdfReceiptJob{.bill = job.bill,
                       .items = job.items,
                       .profile = job.profile,
                       .categoryNameByItemId = job.categoryNameByItemId,
                       .currencySymbol = job.currencySymbol,
                       .format = job.format,
                       .paperWidthMm = job.paperWidthMm,
                       .footerLines = job.footerLines,
                       .currencySymbolTotalOnly = job.symbolOnTotalOnly};
}

RasterOptions strictReceiptRasterOptions(const RawReceiptJob& job, bool forBluetooth) {
  // The Bluetooth flag switches the safe raster and the banding together.
  return {.autoCut = job.autoCut, .bleSafeRaster = forBluetooth, .feedLines = job.feedLines, .windowsBands = forBluetooth};
}

Task<QByteArray> buildStrictReceiptBytes(RawReceiptJob job, bool forBluetooth) {
  // The lambda owns the job, so the background work does not depend on the caller's objects.
  co_return co_await runInBackground([job = std::move(job), forBluetooth] {
    const RasterOptions options = strictReceiptRasterOptions(job, forBluetooth);
    // The drawing resolution is derived from the same options the encoder gets; using different
    // options for the two would draw the page at a resolution the encoder does not expect.
    QImage page = PdfReceiptGenerator::receiptPage(pdfReceiptJobOf(job), rasterDpi(options));
    return processPages({.pages = {std::move(page)}, .paperWidthPx = paperMmToPixels(job.paperWidthMm), .options = options});
  });
}

Task<QByteArray> buildStrictDemoReceiptBytes(QString currencySymbol, int paperWidthMm, bool currencySymbolTotalOnly,
                                             QDateTime printedAt, RasterOptions options) {
  co_return co_await runInBackground([=] {
    QImage page = PdfReceiptGenerator::demoReceiptPage(currencySymbol, paperWidthMm, currencySymbolTotalOnly,
                                                       printedAt, rasterDpi(options));
    return processPages({.pages = {std::move(page)}, .paperWidthPx = paperMmToPixels(paperWidthMm), .options = options});
  });
}

}  // namespace morvado
