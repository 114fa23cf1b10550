#include "features/hardware/data/strict_receipt_bytes.h"

#include "features/hardware/data/paper_geometry.h"
#include "features/hardware/data/pdf_raster.h"
#include "features/hardware/data/pdf_receipt_generator.h"

namespace morvado {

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
  return {.autoCut = job.autoCut, .bleSafeRaster = forBluetooth, .feedLines = job.feedLines, .windowsBands = forBluetooth};
}

Task<QByteArray> buildStrictReceiptBytes(std::shared_ptr<PlatformMessenger> messenger, RawReceiptJob job,
                                         bool forBluetooth) {
  QByteArray pdf = co_await PdfReceiptGenerator::generateReceipt(pdfReceiptJobOf(job));
  co_return co_await pdfToEscPosImage(std::move(messenger), std::move(pdf), paperMmToPixels(job.paperWidthMm),
                                      strictReceiptRasterOptions(job, forBluetooth));
}

}  // namespace morvado
