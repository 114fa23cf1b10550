/*
 * Shows two cards fed from the printer status: the printer's name and connection, and a health
 * line with the test print button. refresh() is the one place that fills the changing labels and
 * enables the button; it runs once at construction and again on each status change. The test print
 * is a static coroutine that works without the section and needs it only to report the result.
 */
#include "features/hardware/presentation/printer_connection_section.h"

#include "core/logging/error_text.h"
#include "core/utils/subscription.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/card.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "features/hardware/data/bluetooth_manager.h"
#include "features/hardware/data/printer_service.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "core/widgets/device_snack_colors.h"
#include "features/settings/presentation/settings_navigation.h"
#include "core/widgets/settings_tiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace morvado {

PrinterConnectionSection::PrinterConnectionSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(16);

  auto* printer = new Card(this);
  auto* printerColumn = new QVBoxLayout(printer);
  printerColumn->setContentsMargins(16, 14, 16, 14);
  printerColumn->addWidget(sectionHeading(QStringLiteral("Receipt Printer"), printer));
  auto* status = new QHBoxLayout;
  auto* texts = new QVBoxLayout;
  name_ = new QLabel(printer);
  name_->setStyleSheet(QStringLiteral("font-weight: 600;"));
  via_ = new QLabel(printer);
  setTextStyle(via_, TextStyle::bodySmall);
  texts->addWidget(name_);
  texts->addWidget(via_);
  status->addLayout(texts, 1);
  auto* configure = new QPushButton(QStringLiteral("Configure"), printer);
  setButtonKind(configure, ButtonKind::outlined);
  status->addWidget(configure);
  printerColumn->addLayout(status);
  printerColumn->addWidget(
      sectionNote(QStringLiteral("Receipt output and layout are just below; bill options are under Settings → Billing."), printer));
  connect(configure, &QPushButton::clicked, this,
          [this] { pushSettingsPage(container_, QStringLiteral("/printer-settings")); });

  auto* health = new Card(this);
  auto* healthColumn = new QVBoxLayout(health);
  healthColumn->setContentsMargins(16, 14, 16, 14);
  healthColumn->addWidget(sectionHeading(QStringLiteral("System Health"), health));
  health_ = new QLabel(health);
  health_->setWordWrap(true);
  healthColumn->addWidget(health_);
  test_ = new QPushButton(QStringLiteral("Print Test Receipt"), health);
  setButtonKind(test_, ButtonKind::filled);
  healthColumn->addWidget(test_);
  // Passes a QPointer, not `this`, because the section may be closed while the receipt is
  // printing.
  connect(test_, &QPushButton::clicked, this, [this] { spawn(printTestReceipt(QPointer(this), &container_)); });

  row->addWidget(printer, 2);
  row->addWidget(health, 1);
  // Fills the labels before the first status change arrives; they are created without text.
  refresh();
  keepUntilDestroyed(this, container_.listen(printerStatusProvider, [this](const PrinterStatus&) { refresh(); }));
}

// Joins the two labels as shown, for example "Counter" and "Connected via USB" on two lines. While
// disconnected via_ is empty, so the result is "No Printer Connected" alone, without a trailing
// line break.
QString PrinterConnectionSection::statusText() const {
  return via_->text().isEmpty() ? name_->text() : name_->text() + QLatin1Char('\n') + via_->text();
}

QString PrinterConnectionSection::healthText() const { return health_->text(); }

void PrinterConnectionSection::refresh() {
  const PrinterStatus status = container_.read(printerStatusProvider);
  if (status.connected) {
    // A connected printer may have no saved name, hence the fallback text.
    name_->setText(status.savedPrinterName.value_or(QStringLiteral("Unknown Printer")));
    // Any connection type other than Bluetooth reads as USB, the same split that
    // printTestReceipt() makes.
    via_->setText(QStringLiteral("Connected via ") + (status.connectionType == PrinterConnectionType::bluetooth
                                                          ? QStringLiteral("Bluetooth")
                                                          : QStringLiteral("USB")));
    health_->setText(QStringLiteral("Printer is ready to print receipts."));
  } else {
    name_->setText(QStringLiteral("No Printer Connected"));
    // Hiding the label would not be enough: statusText() goes by its text, not by its visibility,
    // and would still report the old connection.
    via_->clear();
    health_->setText(QStringLiteral("Printer is not connected. Connect a printer to print receipts."));
  }
  via_->setVisible(status.connected);
  // Keeps the test print from being started by a click while no printer is connected.
  test_->setEnabled(status.connected);
}

// Takes both routes to the printer: over Bluetooth it fetches the receipt as bytes and sends them
// through the Bluetooth manager, otherwise the printer service prints by itself. `container` is a
// plain pointer used again after a wait, so it must outlive the print.
Task<void> PrinterConnectionSection::printTestReceipt(QPointer<PrinterConnectionSection> self,
                                                      ProviderContainer* container) {
  // A copy taken at the start, so connection type and device stay consistent even if the status
  // changes during the print.
  const PrinterStatus status = container->read(printerStatusProvider);
  const std::shared_ptr<PrinterService> printer = container->read(printerServiceProvider);
  std::exception_ptr failure;
  try {
    if (status.connectionType == PrinterConnectionType::bluetooth) {
      // Guards the dereference two lines down. Thrown inside the try block, it reaches the user
      // through the same message as a failed print.
      if (!status.device) throw std::runtime_error("No printer connected");
      const QByteArray bytes = co_await printer->getDemoReceiptBytes();
      co_await container->read(bluetoothManagerProvider)->sendData(*status.device, bytes);
    } else {
      co_await printer->printDemoReceipt();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // The receipt has been sent or has failed by now; without the section only the message is left
  // out.
  if (!self) co_return;
  if (failure) {
    showAppSnackBar(QStringLiteral("Error printing: ") + errorText(failure), kDeviceSnackRed, std::chrono::seconds(4));
  } else {
    showAppSnackBar(QStringLiteral("Test receipt sent to printer"), kSnackBarGreen, std::chrono::seconds(4));
  }
}

}  // namespace morvado
