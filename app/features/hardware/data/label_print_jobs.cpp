// The label service's jobs that leave the computer: labels to the receipt
// printer or the print dialog, the A4 sheet to the desktop.
#include "features/hardware/data/label_print_service.h"

#include "features/hardware/data/bluetooth_printer.h"
#include "features/hardware/data/pdf_document_actions.h"
#include "features/hardware/data/pdf_raster.h"

namespace morvado {

namespace {

const QString kSheetFileName = QStringLiteral("Inventory_Labels_A4.pdf");

Task<bool> printLabelPdf(std::shared_ptr<PlatformMessenger> messenger, std::shared_ptr<BluetoothPrinter> bluetooth,
                         QByteArray pdf, QString name, int rasterWidth, std::shared_ptr<PrinterService> printerService,
                         PrinterStatus status) {
  if (status.connectedOver(PrinterConnectionType::usb) && printerService) {
    QByteArray bytes = co_await pdfToEscPosImage(std::move(messenger), std::move(pdf), rasterWidth);
    co_await printerService->printRawBytes(std::move(bytes));
    co_return true;
  }
  if (status.connectedOver(PrinterConnectionType::bluetooth) && status.device) {
    QByteArray bytes =
        co_await pdfToEscPosImage(std::move(messenger), std::move(pdf), rasterWidth, {.bleSafeRaster = true});
    co_await bluetooth->sendRawBytes(*status.device, std::move(bytes));
    co_return true;
  }
  co_return co_await printPdfDocument(std::move(messenger), std::move(pdf), QStringLiteral("Label - ") + name);
}

}  // namespace

int LabelPrintService::labelRasterWidth(LabelSize size) { return size == LabelSize::large ? 576 : 384; }

Task<bool> LabelPrintService::printLabels(ProviderContainer& container, LabelBarcodeType barcodeType,
                                          QString currencySymbol, std::optional<QString> code, QString name,
                                          LabelSize size, std::shared_ptr<PrinterService> printerService, double price,
                                          PrinterStatus printerStatus, int copies) {
  std::shared_ptr<PlatformMessenger> messenger = container.read(platformMessengerProvider);
  std::shared_ptr<BluetoothPrinter> bluetooth = container.read(bluetoothPrinterProvider);
  QByteArray pdf = co_await generateLabel(barcodeType, std::move(currencySymbol), std::move(code), name, size, copies, price);
  co_return co_await printLabelPdf(std::move(messenger), std::move(bluetooth), std::move(pdf), std::move(name),
                                   labelRasterWidth(size), std::move(printerService), std::move(printerStatus));
}

Task<void> LabelPrintService::exportA4PdfSheet(ProviderContainer& container, LabelBarcodeType barcodeType,
                                               QString currencySymbol, std::vector<LabelSheetEntry> entries,
                                               LabelSize size) {
  std::shared_ptr<PlatformMessenger> messenger = container.read(platformMessengerProvider);
  QByteArray pdf = co_await generateA4StickerSheet(barcodeType, std::move(currencySymbol), std::move(entries), size);
  co_await sharePdfDocument(std::move(messenger), std::move(pdf), kSheetFileName);
}

}  // namespace morvado
