/*
 * Renders the strip that shows the connected receipt printer. The constructor lays out icon, text,
 * spinner and close button once, and from then on the values of printerStatusProvider drive the
 * widgets through showStatus, so the strip keeps no copy of the status itself. The close button
 * doesn't touch the widgets either: it asks the notifier to disconnect, and the strip hides when a
 * status with connected false comes back.
 */
#include "features/dashboard/presentation/shell_layout/printer_status_bar.h"

#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace morvado {

namespace {

constexpr int kBarHeight = 36;
const QColor kConnectedGreen{0x2E, 0x7D, 0x32};

}  // namespace

QString printerStatusText(const PrinterStatus& status) {
  // A missing name and an empty one both end as "Printer"; the optional is dereferenced only when
  // its text is not empty, so it surely holds a value there.
  const QString name = status.savedPrinterName.value_or(QString()).isEmpty() ? QStringLiteral("Printer")
                                                                              : *status.savedPrinterName;
  const QString kind =
      status.connectionType == PrinterConnectionType::bluetooth ? QStringLiteral("Bluetooth") : QStringLiteral("USB");
  const QString separator = QStringLiteral(" \u00B7 ");
  const QString activity = status.printActivity.value_or(QString());
  // What is being printed wins over a queue problem, and a queue problem over the plain
  // "connected". With no saved name, USB and neither of the two set, the result is "Printer · USB
  // connected".
  if (!activity.isEmpty()) return name + separator + kind + separator + activity;
  if (status.queueProblem) return name + separator + kind + separator + *status.queueProblem;
  return name + separator + kind + QStringLiteral(" connected");
}

PrinterStatusBar::PrinterStatusBar(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("printerStatusBar"));
  setFixedHeight(kBarHeight);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#printerStatusBar { border-top: 1px solid palette(mid); }"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 0, 4, 0);
  icon_ = new MaterialIcon(QStringLiteral("usb"), 18, IconStyle::filled, this);
  icon_->setColor(kConnectedGreen);
  text_ = new ElidedLabel({}, this);
  setTextStyle(text_, TextStyle::bodySmall);
  spinner_ = new CircularProgressIndicator(16, 2, this);
  auto* close = new QToolButton(this);
  close->setAutoRaise(true);
  close->setToolTip(QStringLiteral("Disconnect printer"));
  close->setIcon(materialIcon(QStringLiteral("close"), 16, IconStyle::filled, palette().color(QPalette::WindowText)));
  connect(close, &QToolButton::clicked, this, [this] { spawn(container_.notifier(printerStatusProvider)->disconnect()); });
  row->addWidget(icon_);
  row->addWidget(text_, 1);
  row->addWidget(spinner_);
  row->addWidget(close);

  // The subscription is tied to the widget's lifetime because the callback captures this.
  keepUntilDestroyed(this, container.listen(printerStatusProvider,
                                            [this](const PrinterStatus& status) { showStatus(status); }, true));
}

void PrinterStatusBar::showStatus(const PrinterStatus& status) {
  // The strip hides itself as a whole, so the layout around it gives its 36 pixels back to the
  // page while no printer is connected.
  setVisible(status.connected);
  icon_->setIcon(
      status.connectionType == PrinterConnectionType::bluetooth ? QStringLiteral("bluetooth_connected")
                                                                : QStringLiteral("usb"),
      IconStyle::filled);
  text_->setText(printerStatusText(status));
  spinner_->setVisible(status.printing);
}

}  // namespace morvado
