// Printing one item's labels: the label PDF is drawn off the UI thread, then
// sent as a raster to the USB receipt printer when one is connected, else to
// the system print dialog. An EAN-13 label of a code that is not 12 or 13
// digits is refused with the sentence of LabelCodeError.
//
//   bool printed = co_await printItemLabels(messenger, status, printer, {.name = item.name, .copies = 3});
#pragma once

#include "core/services/platform_channel.h"
#include "features/hardware/data/label_size.h"
#include "features/hardware/data/printer_service.h"
#include "features/hardware/data/printer_status_notifier.h"

#include <QString>

#include <memory>
#include <optional>

namespace morvado {

struct ItemLabelJob {
  LabelBarcodeType barcodeType = LabelBarcodeType::code128;
  LabelSize size = LabelSize::medium;
  QString currencySymbol;
  std::optional<QString> code{};
  QString name;
  double price = 0;
  int copies = 1;
};

// What the labels' symbol carries: the code when it is set, else the name.
QString labelBarcodeData(const std::optional<QString>& code, const QString& name);

// The labels' PDF; a blank code counts as none, so the name is what the symbol carries.
Task<QByteArray> itemLabelPdf(ItemLabelJob job);
// False when the system print dialog was cancelled; failures throw with their sentence.
Task<bool> printItemLabels(std::shared_ptr<PlatformMessenger> messenger, PrinterStatus status,
                           std::shared_ptr<PrinterService> printer, ItemLabelJob job);

}  // namespace morvado
