// The label service's jobs that leave the computer: labels to the receipt
// printer or the print dialog, the A4 sheet to the desktop.
#include "features/hardware/data/label_print_service.h"

#include "features/hardware/data/bluetooth_printer.h"
#include "features/hardware/data/pdf_document_actions.h"
#include "core/utils/background.h"
#include "features/hardware/data/raster_encoder.h"

namespace morvado {

namespace {

const QString kSheetFileName = QStringLiteral("Inventory_Labels_A4.pdf");

// Everything one label run needs, held by value so that it can move into a background task without
// pointing back to the caller.
struct LabelJob {
  LabelBarcodeType type;
  QString currencySymbol;
  std::optional<QString> code;
  QString name;
  LabelSize size;
  int copies;
  double price;
};

// Draws and encodes the labels through `runInBackground`. The closure owns the job, so the work
// does not depend on the caller's strings.
Task<QByteArray> thermalBytes(LabelJob job, bool forBluetooth) {
  co_return co_await runInBackground([job = std::move(job), forBluetooth] {
    return LabelPrintService::thermalLabelBytes(job.type, job.currencySymbol, job.code, job.name, job.size, job.copies,
                                                job.price, forBluetooth);
  });
}

// Picks one route in a fixed order: USB, then Bluetooth, then a PDF for the print dialog. A USB
// status without a printer service, or a Bluetooth status without a device, falls through to the
// next test.
Task<bool> printLabelJob(std::shared_ptr<PlatformMessenger> messenger, std::shared_ptr<BluetoothPrinter> bluetooth,
                         LabelJob job, std::shared_ptr<PrinterService> printerService, PrinterStatus status) {
  // A thermal printer gets the labels drawn at its own dots: a PDF rasterised
  // and rescaled to its width would smear the bars into each other.
  if (status.connectedOver(PrinterConnectionType::usb) && printerService) {
    QByteArray bytes = co_await thermalBytes(job, false);
    co_await printerService->printRawBytes(std::move(bytes));
    // Reached when the send finished without throwing; a failure that throws goes to the caller
    // instead of falling back to the PDF.
    co_return true;
  }
  if (status.connectedOver(PrinterConnectionType::bluetooth) && status.device) {
    // The Bluetooth route differs from USB in the raster option as well as in the transport, so
    // the bytes of one are not reused for the other.
    QByteArray bytes = co_await thermalBytes(job, true);
    co_await bluetooth->sendRawBytes(*status.device, std::move(bytes));
    co_return true;
  }
  // `generateLabel` takes its arguments by value, so `job.name` is still intact for the document
  // title below.
  QByteArray pdf = co_await LabelPrintService::generateLabel(job.type, job.currencySymbol, job.code, job.name, job.size,
                                                             job.copies, job.price);
  co_return co_await printPdfDocument(std::move(messenger), std::move(pdf), QStringLiteral("Label - ") + job.name);
}

}  // namespace

// Width in dots for both the drawn page and the encoder. The two must agree, or the image would no
// longer match the paper width it is encoded for.
int LabelPrintService::labelRasterWidth(LabelSize size) { return size == LabelSize::large ? 576 : 384; }

QByteArray LabelPrintService::thermalLabelBytes(LabelBarcodeType barcodeType, const QString& currencySymbol,
                                                const std::optional<QString>& code, const QString& name,
                                                LabelSize size, int copies, double price, bool forBluetooth) {
  // All copies arrive as separate pages and are encoded into one byte string, so the printer gets
  // a single job.
  return processPages({.pages = thermalLabelPages(barcodeType, currencySymbol, code, name, size, copies, price),
                       .paperWidthPx = labelRasterWidth(size),
                       .options = {.bleSafeRaster = forBluetooth}});
}

Task<bool> LabelPrintService::printLabels(ProviderContainer& container, LabelBarcodeType barcodeType,
                                          QString currencySymbol, std::optional<QString> code, QString name,
                                          LabelSize size, std::shared_ptr<PrinterService> printerService, double price,
                                          PrinterStatus printerStatus, int copies) {
  // Both services are read before anything is awaited. The shared pointers then keep them alive
  // for the whole job, and the container is not used again.
  std::shared_ptr<PlatformMessenger> messenger = container.read(platformMessengerProvider);
  std::shared_ptr<BluetoothPrinter> bluetooth = container.read(bluetoothPrinterProvider);
  co_return co_await printLabelJob(std::move(messenger), std::move(bluetooth),
                                   LabelJob{barcodeType, std::move(currencySymbol), std::move(code), std::move(name), size,
                                            copies, price},
                                   std::move(printerService), std::move(printerStatus));
}

Task<void> LabelPrintService::exportA4PdfSheet(ProviderContainer& container, LabelBarcodeType barcodeType,
                                               QString currencySymbol, std::vector<LabelSheetEntry> entries,
                                               LabelSize size) {
  // Read before the await, so the container reference is not needed once the sheet is being
  // generated.
  std::shared_ptr<PlatformMessenger> messenger = container.read(platformMessengerProvider);
  // Sharing waits for the finished sheet; if generating it throws, nothing is shared.
  QByteArray pdf = co_await generateA4StickerSheet(barcodeType, std::move(currencySymbol), std::move(entries), size);
  co_await sharePdfDocument(std::move(messenger), std::move(pdf), kSheetFileName);
}

}  // namespace morvado
