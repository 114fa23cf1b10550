// Roll-width PDFs of the strict print mode: the receipt of a completed bill,
// the kitchen order ticket and the printer test's demo receipt. Each is one
// page exactly as wide as the roll's printable dots and as long as its
// content; fonts load once per run and drawing runs off the UI thread.
//
//   QByteArray pdf = co_await PdfReceiptGenerator::generateReceipt({.bill = bill, .items = lines, ...});
//   QByteArray raster = co_await pdfToEscPosImage(messenger, pdf, paperMmToPixels(80));
#pragma once

#include "core/utils/task.h"
#include "features/hardware/data/pdf_receipt_rows.h"
#include "features/hardware/data/raw_kot_text.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <vector>

namespace morvado {

class PdfReceiptGenerator {
 public:
  // A font failure fails the task; a logo that cannot be read is left out.
  static Task<QByteArray> generateReceipt(PdfReceiptJob job);
  static Task<QByteArray> generateKot(QStringList headerLines, std::vector<KotLine> lines, int paperWidthMm,
                                      QString title);
  static Task<QByteArray> generateDemoReceipt(QString currencySymbol, int paperWidthMm, bool currencySymbolTotalOnly,
                                              QDateTime printedAt);
  static double getPageWidth(int paperWidthMm);
  // Loads the fonts ahead of the first print; never fails.
  static Task<void> prewarmFonts();

  // The receipt drawn on the calling thread, logo file read there too.
  static QByteArray receiptPdf(const PdfReceiptJob& job);
  // The same receipt's page drawn straight at `dpi` on the calling thread: the
  // pixels of receiptPdf(job) rasterised at `dpi`, as near as two rasterisers agree.
  static QImage receiptPage(const PdfReceiptJob& job, double dpi);
  static QImage demoReceiptPage(const QString& currencySymbol, int paperWidthMm, bool currencySymbolTotalOnly,
                                const QDateTime& printedAt, double dpi);
};

}  // namespace morvado
