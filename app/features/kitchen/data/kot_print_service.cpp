/*
 * Builds one kitchen slip and sends it, in two stages: the cart lines become printer bytes, then
 * the bytes go to the kitchen printer. Cases with nothing to print, or no connected printer to
 * share, end before the rendering starts. The print preferences choose between text and a raster
 * of a PDF, and both forms carry the same header lines, title and items. The delivery result and
 * the failures of the sending stage reach the caller unchanged.
 */
#include "features/kitchen/data/kot_print_service.h"

#include "core/providers/core_providers.h"
#include "core/services/platform_messenger.h"
#include "core/utils/clock.h"
#include "features/hardware/data/pdf_raster.h"
#include "features/hardware/data/pdf_receipt_generator.h"
#include "features/hardware/data/print_preferences.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "features/hardware/data/raw_kot_text.h"
#include "features/kitchen/data/kitchen_output.h"
#include "features/kitchen/data/kitchen_printer_settings.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "features/staff/data/current_staff.h"

#include <stdexcept>

namespace morvado {

namespace {

// Each detail that is absent leaves its line out, so the slip has no blank labels. An empty table
// label counts as absent; the staff name is only checked for being there.
QStringList headerLinesOf(const std::optional<QString>& tableLabel, const KotSlipDetails& details,
                          const std::optional<QString>& staffName) {
  QStringList lines;
  if (details.kotNumber) lines << QStringLiteral("KOT #: %1").arg(*details.kotNumber);
  if (tableLabel && !tableLabel->isEmpty()) lines << QStringLiteral("Table: ") + *tableLabel;
  if (details.orderType) lines << QStringLiteral("Type: ") + orderTypeLabel(*details.orderType);
  if (staffName) lines << QStringLiteral("By: ") + *staffName;
  return lines;
}

Task<QByteArray> renderSlip(ProviderContainer* container, std::vector<KotLine> items, QStringList headerLines,
                            QString title, bool toBluetooth) {
  std::shared_ptr<Preferences> preferences = container->read(preferencesProvider);
  // The paper width, print mode and cut settings below are read from these preferences, so they
  // have to be loaded first.
  co_await preferences->load();
  const ShopProfile profile = container->read(shopProfileProvider);
  const QDateTime now = container->read(clockProvider)->now();
  const int paperWidthMm = paperWidthMmFromPrefs(*preferences);
  if (!isStrictPrintMode(*preferences)) {
    co_return formatKot(autoCutFromPrefs(*preferences), headerLines, items, paperWidthMm, profile, title, now);
  }
  // The PDF generator takes no shop profile or time, unlike formatKot, so both are put in front of
  // the header lines here. A shop without a name starts with the date line.
  QStringList pdfHeader;
  if (!profile.shopName.isEmpty()) pdfHeader << profile.shopName;
  pdfHeader << QLocale::c().toString(now, QStringLiteral("dd/MM/yyyy  hh:mm AP")) << headerLines;
  Task<QByteArray> drawing = PdfReceiptGenerator::generateKot(pdfHeader, std::move(items), paperWidthMm, title);
  const QByteArray pdf = co_await std::move(drawing);
  // The raster is told when it goes over Bluetooth; the text form above does not depend on the
  // connection.
  const RasterOptions options{.autoCut = autoCutFromPrefs(*preferences),
                              .bleSafeRaster = toBluetooth,
                              .feedLines = endFeedLinesFromPrefs(*preferences)};
  Task<QByteArray> encoding =
      pdfToEscPosImage(container->read(platformMessengerProvider), pdf, paperWidthPxFromPrefs(*preferences), options);
  co_return co_await std::move(encoding);
}

Task<KitchenDelivery> printSlip(ProviderContainer* container, std::vector<CartItem> lines,
                                std::optional<QString> tableLabel, std::optional<QString> title,
                                KotSlipDetails details) {
  // An empty delivery is a normal result, not a failure: a caller that finds nothing unsent may
  // still call this.
  if (lines.empty()) co_return KitchenDelivery{};
  const KitchenPrinterMode mode = container->read(kitchenPrinterModeProvider);
  if (mode == KitchenPrinterMode::none) co_return KitchenDelivery{};
  const PrinterStatus status = container->read(printerStatusProvider);
  // The connection is checked only when the kitchen shares the register's printer; for another
  // mode, reaching the printer is left to sendToKitchenPrinter.
  if (mode == KitchenPrinterMode::same && !status.connected) throw std::runtime_error(kNoKitchenBillPrinter);
  std::vector<KotLine> items;
  items.reserve(lines.size());
  for (const CartItem& line : lines) items.push_back({line.item.name, line.quantity});
  // A name given by the caller wins over the staff member signed in now.
  const std::optional<QString> staffName = details.staffName ? details.staffName : currentStaffName(*container);
  const QString slipTitle =
      title ? *title : (details.isAddOn ? QStringLiteral("KOT - ADD-ON") : QStringLiteral("KITCHEN ORDER"));
  // The status describes the shared printer, so its connection type says nothing about a kitchen
  // printer of another mode.
  const bool toBluetooth =
      mode == KitchenPrinterMode::same && status.connectionType == PrinterConnectionType::bluetooth;
  Task<QByteArray> rendering =
      renderSlip(container, std::move(items), headerLinesOf(tableLabel, details, staffName), slipTitle, toBluetooth);
  // The slip is complete before any byte is sent, so a failed rendering prints nothing.
  QByteArray bytes = co_await std::move(rendering);
  Task<KitchenDelivery> sending =
      sendToKitchenPrinter(container, std::move(bytes), details.whenWaiting, details.testsPrinterStatus);
  co_return co_await std::move(sending);
}

}  // namespace

// Passes on the container's address and not this service, so the container must outlive the
// returned task.
Task<KitchenDelivery> KotPrintService::printCart(std::vector<CartItem> lines, std::optional<QString> tableLabel,
                                      std::optional<QString> title, KotSlipDetails details) const {
  return printSlip(&container_, std::move(lines), std::move(tableLabel), std::move(title), std::move(details));
}

const Provider<std::shared_ptr<KotPrintService>> kotPrintServiceProvider{
    "kotPrintServiceProvider", [](Ref& ref) { return std::make_shared<KotPrintService>(ref.container()); }};

}  // namespace morvado
