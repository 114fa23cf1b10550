/*
 * Builds one PDF for the whole job, then lets the printer status choose the route. The raster
 * route reports true once the printer call returns, with failures arriving as exceptions; the
 * dialog route takes its result from the platform's answer.
 */
#include "features/inventory/data/item_label_printing.h"

#include "features/hardware/data/label_print_service.h"
#include "features/hardware/data/pdf_raster.h"

#include <cmath>

namespace morvado {

QString labelBarcodeData(const std::optional<QString>& code, const QString& name) {
  return code && !code->isEmpty() ? *code : name;
}

Task<QByteArray> itemLabelPdf(ItemLabelJob job) {
  const std::optional<QString> code = job.code && !job.code->isEmpty() ? job.code : std::nullopt;
  co_return co_await LabelPrintService::generateLabel(job.barcodeType, job.currencySymbol, code, job.name, job.size,
                                                      job.copies, job.price);
}

Task<bool> printItemLabels(std::shared_ptr<PlatformMessenger> messenger, PrinterStatus status,
                           std::shared_ptr<PrinterService> printer, ItemLabelJob job) {
  const QByteArray pdf = co_await itemLabelPdf(job);
  // Both a printer object and a USB link are required; a printer connected otherwise gets the
  // dialog. At about 8 dots per millimetre, a 50 mm wide label becomes 400 dots.
  if (printer && status.connectedOver(PrinterConnectionType::usb)) {
    // Dots at 203 dpi, the label's own width.
    const int widthPx = static_cast<int>(std::lround(labelSizeSpec(job.size).widthMm * 8));
    const QByteArray raster = co_await pdfToEscPosImage(messenger, pdf, widthPx);
    co_await printer->printRawBytes(raster);
    co_return true;
  }
  PlatformChannel channel(std::move(messenger), "morvado/pdf_printing");
  vitrail::EncodableMap arguments;
  arguments.emplace("doc", vitrail::EncodableBytes(pdf.begin(), pdf.end()));
  arguments.emplace("name", (QStringLiteral("Label ") + job.name).toStdString());
  const vitrail::EncodableValue answer = co_await channel.invokeMethod("printPdf", std::move(arguments));
  // An answer that is not a bool gives a null pointer here and counts as not printed.
  const bool* printed = answer.as<bool>();
  co_return printed && *printed;
}

}  // namespace morvado
