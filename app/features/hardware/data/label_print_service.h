// Price labels of catalogue items as PDFs: one page of the label's size per
// copy, or an A4 sheet of stickers in a grid. Each label holds the item's
// name, its price, a Code 128, EAN-13 or QR symbol of its code (its name when
// it has none) and the code itself.
//
//   QByteArray pdf = co_await LabelPrintService::generateLabel(LabelBarcodeType::code128, "₹", item.code,
//                                                              item.name, LabelSize::medium, 3, item.price);
//
// An EAN-13 label refuses a code that is not 12 or 13 digits (or 13 with a
// wrong check digit) with LabelCodeError: padding or cutting it would print a
// barcode that scans as another code and never finds the item.
#pragma once

#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/hardware/data/label_size.h"
#include "features/hardware/data/printer_service.h"
#include "features/hardware/data/printer_status_notifier.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace morvado {

class LabelCodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LabelSheetEntry {
  Item item;
  int count = 0;  // stickers of this item
};

class LabelPrintService {
 public:
  // For EAN-13 the digits alone, left-padded with "0" or cut to twelve (the
  // symbol adds the check digit); other data unchanged.
  static QString sanitizeBarcodeData(const QString& data, bool ean = false);
  // What a label's symbol carries: the code when it is set and not blank, else the name.
  static QString barcodeData(const std::optional<QString>& code, const QString& name);

  static Task<QByteArray> generateLabel(LabelBarcodeType barcodeType, QString currencySymbol,
                                        std::optional<QString> code, QString name, LabelSize size, int copies,
                                        double price);
  static Task<QByteArray> generateA4StickerSheet(LabelBarcodeType barcodeType, QString currencySymbol,
                                                 std::vector<LabelSheetEntry> entries, LabelSize size);

  // `copies` labels of one item on the receipt printer: rasterised and sent to
  // the USB queue when the status is USB and a service is given, to the
  // Bluetooth LE printer (its safe raster) when the status holds one, else
  // through the system print dialog as "Label - <name>". False when that
  // dialog was cancelled; errors reach the caller with their sentence.
  static Task<bool> printLabels(ProviderContainer& container, LabelBarcodeType barcodeType, QString currencySymbol,
                                std::optional<QString> code, QString name, LabelSize size,
                                std::shared_ptr<PrinterService> printerService, double price,
                                PrinterStatus printerStatus, int copies);
  // The A4 sticker sheet handed to the desktop as "Inventory_Labels_A4.pdf".
  static Task<void> exportA4PdfSheet(ProviderContainer& container, LabelBarcodeType barcodeType,
                                     QString currencySymbol, std::vector<LabelSheetEntry> entries, LabelSize size);
  // 576 dots for large labels, 384 for the others.
  static int labelRasterWidth(LabelSize size);

  // The labels as the thermal printer prints them: one page per copy, drawn at
  // its dots (labelRasterWidth) so every module of the symbol is whole dots
  // with its quiet zones. A symbol too big for the label at a module a scanner
  // reads (0.25 mm) is refused with LabelCodeError, never printed unreadable.
  static std::vector<QImage> thermalLabelPages(LabelBarcodeType barcodeType, const QString& currencySymbol,
                                               const std::optional<QString>& code, const QString& name,
                                               LabelSize size, int copies, double price);
  // The bytes a thermal printer gets for them (USB: the full raster; Bluetooth LE: its safe variant).
  static QByteArray thermalLabelBytes(LabelBarcodeType barcodeType, const QString& currencySymbol,
                                      const std::optional<QString>& code, const QString& name, LabelSize size,
                                      int copies, double price, bool forBluetooth = false);

  // The same on the calling thread.
  static QByteArray labelPdf(LabelBarcodeType barcodeType, const QString& currencySymbol,
                             const std::optional<QString>& code, const QString& name, LabelSize size, int copies,
                             double price);
  static QByteArray stickerSheetPdf(LabelBarcodeType barcodeType, const QString& currencySymbol,
                                    const std::vector<LabelSheetEntry>& entries, LabelSize size);
};

}  // namespace morvado
