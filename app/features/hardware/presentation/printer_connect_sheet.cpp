/*
 * Frames the compact connect panel with a header and gives callers a task to wait on. A successful
 * connect, the close button and "Advanced" all end in close(). showPrinterConnectSheet() places
 * the sheet, makes it delete itself on closing and completes its task from that deletion.
 */
#include "features/hardware/presentation/printer_connect_sheet.h"

#include "core/utils/completer.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/hardware/presentation/printer_connect_panel.h"
#include "features/hardware/presentation/shot_printer_queues.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr double kSheetHeightShare = 0.78;

const ShotRegistration kConnectSheetShot{"printer-connect-sheet", [](ProviderContainer& container) -> QWidget* {
  auto* host = new ShotPrinterHost(container);
  // Uses the host's own container, not the one passed to the registration.
  auto* sheet = new PrinterConnectSheet(host->container(), [] {}, host);
  sheet->setWindowFlags(Qt::Widget);
  host->layout()->addWidget(sheet);
  return host;
}};

}  // namespace

PrinterConnectSheet::PrinterConnectSheet(ProviderContainer& container, std::function<void()> openPrinterSettings,
                                         QWidget* parent)
    : QDialog(parent) {
  setModal(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 0);
  auto* handle = new QFrame(this);
  handle->setFixedSize(36, 4);
  handle->setStyleSheet(QStringLiteral("background: palette(mid); border-radius: 2px;"));
  column->addWidget(handle, 0, Qt::AlignHCenter);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(16, 4, 8, 4);
  auto* title = new QLabel(QStringLiteral("Connect printer"), this);
  setTextStyle(title, TextStyle::titleMedium);
  header->addWidget(title, 1);
  auto* advanced = new QPushButton(QStringLiteral("Advanced"), this);
  setButtonKind(advanced, ButtonKind::text);
  // Closes first, so the settings do not open beneath a modal sheet. Deletion on close is deferred
  // to the event loop, so the captured function can still be called afterwards.
  connect(advanced, &QPushButton::clicked, this, [this, openPrinterSettings] {
    close();
    if (openPrinterSettings) openPrinterSettings();
  });
  header->addWidget(advanced);
  auto* closeButton = new QToolButton(this);
  closeButton->setToolTip(QStringLiteral("Close"));
  closeButton->setIcon(materialIcon(QStringLiteral("close"), 20, IconStyle::filled, palette().color(QPalette::WindowText)));
  connect(closeButton, &QToolButton::clicked, this, &QDialog::close);
  header->addWidget(closeButton);
  column->addLayout(header);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  // A connect ends asynchronously, possibly after the sheet has gone; the QPointer turns that late
  // call into a no-op.
  QPointer<PrinterConnectSheet> self(this);
  column->addWidget(new PrinterConnectPanel(container, true, [self] {
    if (self) self->close();
  }, this), 1);
}

Task<void> showPrinterConnectSheet(QWidget* screen, ProviderContainer& container,
                                   std::function<void()> openPrinterSettings) {
  auto* sheet = new PrinterConnectSheet(container, std::move(openPrinterSettings), screen);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  // Without a calling screen the sheet is measured against the free area of its display.
  const QRect area = screen != nullptr ? screen->window()->geometry() : sheet->screen()->availableGeometry();
  const int height = static_cast<int>(area.height() * kSheetHeightShare);
  // Spans the full width at the lower edge. For an area 1000 pixels tall at y = 0 the height is
  // 780 and, as QRect::bottom() is 999, the top edge lies at 219.
  sheet->setGeometry(area.x(), area.bottom() - height, area.width(), height);
  Completer<void> closed;
  Task<void> closing = closed.task();
  // Waiting for destruction rather than for the dialog's result also covers a calling screen that
  // is destroyed and takes the sheet with it. Connected before open(), so no closing can be
  // missed.
  QObject::connect(sheet, &QObject::destroyed, [closed] { closed.complete(); });
  sheet->open();
  co_await std::move(closing);
}

}  // namespace morvado
