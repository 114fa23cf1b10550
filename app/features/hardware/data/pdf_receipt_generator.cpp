/*
 * Brings job data, fonts and logo together and passes them to the row builders, which do the
 * layout. The generate methods return PDFs and move font loading, file reading and drawing to the
 * background; receiptPdf, receiptPage and demoReceiptPage work on the caller's thread. These paths
 * all ask loadPdfFonts for the fonts and get the cached pair after the first success, so
 * prewarmFonts is optional and merely spares the first print the wait.
 */
#include "features/hardware/data/pdf_receipt_generator.h"

#include "core/logging/app_log.h"
#include "core/utils/background.h"
#include "features/hardware/data/pdf_demo_receipt_rows.h"
#include "features/hardware/data/pdf_kot_rows.h"
#include "features/hardware/data/pdf_roll_rows.h"

#include <QFile>

namespace morvado {

namespace {

// A missing or empty file is no logo, and says nothing.
QImage readLogo(const std::optional<QString>& path) {
  if (!path || path->isEmpty() || !QFile::exists(*path)) return {};
  QFile file(*path);
  if (!file.open(QIODevice::ReadOnly)) {
    AppLog::w(QStringLiteral("Unable to load receipt logo"), LogError(file.errorString()));
    return {};
  }
  const QByteArray bytes = file.readAll();
  if (bytes.isEmpty()) return {};
  QImage logo;
  // Bytes that are no readable image leave the logo null, so the receipt is printed without one
  // and only the log tells.
  if (!logo.loadFromData(bytes)) AppLog::w(QStringLiteral("Unable to load receipt logo"), LogError(*path));
  return logo;
}

}  // namespace

QByteArray PdfReceiptGenerator::receiptPdf(const PdfReceiptJob& job) {
  return renderReceiptPdf(job, loadPdfFonts(), readLogo(job.profile.logoPath));
}

QImage PdfReceiptGenerator::receiptPage(const PdfReceiptJob& job, double dpi) {
  const PdfFontPair fonts = loadPdfFonts();
  const QImage logo = readLogo(job.profile.logoPath);
  // Uses the same addReceiptRows as the PDF, so a change to the layout reaches both.
  return paintRollPage(job.paperWidthMm, dpi, [&](PdfRollRows& rows) { addReceiptRows(rows, job, fonts, logo); });
}

QImage PdfReceiptGenerator::demoReceiptPage(const QString& currencySymbol, int paperWidthMm,
                                            bool currencySymbolTotalOnly, const QDateTime& printedAt, double dpi) {
  const PdfFontPair fonts = loadPdfFonts();
  return paintRollPage(paperWidthMm, dpi, [&](PdfRollRows& rows) {
    addDemoReceiptRows(rows, currencySymbol, paperWidthMm, currencySymbolTotalOnly, printedAt, fonts);
  });
}

Task<QByteArray> PdfReceiptGenerator::generateReceipt(PdfReceiptJob job) {
  // The job moves into the closure, so the background work owns its data and does not depend on
  // the caller's.
  co_return co_await runInBackground([job = std::move(job)] { return receiptPdf(job); });
}

Task<QByteArray> PdfReceiptGenerator::generateKot(QStringList headerLines, std::vector<KotLine> lines,
                                                  int paperWidthMm, QString title) {
  co_return co_await runInBackground([=] { return renderKotPdf(headerLines, lines, paperWidthMm, title, loadPdfFonts()); });
}

Task<QByteArray> PdfReceiptGenerator::generateDemoReceipt(QString currencySymbol, int paperWidthMm,
                                                          bool currencySymbolTotalOnly, QDateTime printedAt) {
  co_return co_await runInBackground([=] {
    return renderDemoReceiptPdf(currencySymbol, paperWidthMm, currencySymbolTotalOnly, printedAt, loadPdfFonts());
  });
}

double PdfReceiptGenerator::getPageWidth(int paperWidthMm) { return rollPdfPageWidth(paperWidthMm); }

Task<void> PdfReceiptGenerator::prewarmFonts() {
  try {
    co_await runInBackground([] { loadPdfFonts(); });
    AppLog::d(QStringLiteral("NotoSans fonts pre-warmed and cached."));
  } catch (const std::exception& error) {
    // A failure is only logged: a failed load caches nothing, so the next print tries the fonts
    // again and reports the error itself.
    AppLog::w(QStringLiteral("Font prewarm failed"), error);
  }
}

}  // namespace morvado
