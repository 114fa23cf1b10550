/*
 * Keeps the queue names, their problems and a scanning flag, and has rebuildDevices() turn them,
 * with the current printer status, into fresh cards. The slow work runs in static coroutines that
 * hold a QPointer to the panel, since it may be destroyed while they wait; they test the pointer
 * before touching widgets again. Scans also carry a generation number, so that only the newest one
 * may change the list. A successful driver install leads to another scan, while a change of
 * printer status only redraws the cards.
 */
#include "features/hardware/presentation/usb_printer_connect_panel.h"

#include "core/logging/error_text.h"
#include "core/utils/clock.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/hardware/data/printer_service.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "features/hardware/data/platform_printer_service.h"
#include "features/hardware/presentation/connected_device_card.h"
#include "core/widgets/device_snack_colors.h"
#include "features/hardware/presentation/printer_queue_texts.h"
#include "features/hardware/data/usb_auto_connect_notifier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace morvado {

namespace {

// Pause between a successful driver install and the scan that should list the new queue.
constexpr std::chrono::milliseconds kScanAfterInstall{600};

// Empties the layout, taking item 0 until takeAt() returns null. Widgets go through deleteLater()
// because a rebuild can start from a click on a button inside one of these cards, and deleting
// that button during its own signal would crash. The layout item is not a QObject and is deleted
// directly.
void clearLayout(QVBoxLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
}

QPushButton* fullWidthButton(const QString& text, const QString& icon, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  setButtonKind(button, ButtonKind::filled);
  button->setIcon(materialIcon(icon, 18, IconStyle::filled, Qt::white));
  button->setMinimumHeight(40);
  return button;
}

}  // namespace

// The order matters: rebuildDevices() uses scanButton_ and devices_ without null checks, so both
// are made before the status listener is registered and before the first rebuild.
UsbPrinterConnectPanel::UsbPrinterConnectPanel(ProviderContainer& container, bool showDriverInstaller,
                                               std::function<void()> onConnected, QWidget* parent)
    : QWidget(parent),
      container_(container),
      showDriverInstaller_(showDriverInstaller),
      onConnected_(std::move(onConnected)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  const PrinterQueueTexts& texts = printerQueueTexts();
  // The driver comes with Windows' spooler; other systems set printers up themselves.
  if (showDriverInstaller_ && texts.offersDriverInstaller) column->addWidget(buildDriverCard());

  scanButton_ = fullWidthButton(texts.scan, texts.icon, this);
  connect(scanButton_, &QPushButton::clicked, this, [this] { scan(); });
  column->addWidget(scanButton_);

  autoConnect_ = new QCheckBox(texts.autoConnect, this);
  column->addWidget(autoConnect_);
  auto* autoConnectHint = new QLabel(texts.autoConnectHint, this);
  setTextStyle(autoConnectHint, TextStyle::bodySmall);
  autoConnectHint->setWordWrap(true);
  column->addWidget(autoConnectHint);
  connect(autoConnect_, &QCheckBox::toggled, this, [this](bool on) {
    // Setting the box from the provider also emits toggled. When the provider turns true,
    // setChecked(true) arrives here with on == true, equal to the stored value, and nothing is
    // written back; only a user's click differs and is saved.
    if (on != container_.read(usbAutoConnectProvider)) spawn(container_.notifier(usbAutoConnectProvider)->setEnabled(on));
  });

  devices_ = new QVBoxLayout;
  devices_->setSpacing(8);
  column->addLayout(devices_);
  column->addStretch(1);

  statusWatch_ = container_.listen(printerStatusProvider, [this](const PrinterStatus&) { rebuildDevices(); });
  autoConnectWatch_ = container_.listen(
      usbAutoConnectProvider, [this](bool on) { autoConnect_->setChecked(on); }, true);
  rebuildDevices();
  // Ports at once (also in the sheet, where they are not shown), the queues after the first frame.
  if (texts.offersDriverInstaller) spawn(loadPortsOn(Self(this)));
  // The queued call has the panel as its context, so it is dropped if the panel is destroyed
  // before the event loop gets to it.
  QMetaObject::invokeMethod(this, [this] { scan(); }, Qt::QueuedConnection);
}

// The QPointer turns null only in the base class destructor. Raising the generation here makes a
// waiting scan stale already while the members are being destroyed.
UsbPrinterConnectPanel::~UsbPrinterConnectPanel() { ++scanGeneration_; }

// Builds the install form and sets the pointers that showPortsLoading(), loadPortsOn() and
// installOn() work with. Without this card those pointers stay null.
QWidget* UsbPrinterConnectPanel::buildDriverCard() {
  auto* card = new QFrame(this);
  card->setObjectName(QStringLiteral("driverCard"));
  // The rule names the card's object, as a bare border rule would also be inherited by the labels
  // inside it.
  card->setStyleSheet(QStringLiteral("#driverCard { border: 1px solid palette(mid); border-radius: 12px; }"));
  auto* column = new QVBoxLayout(card);
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(new MaterialIcon(QStringLiteral("install_desktop"), 24, IconStyle::outlined, card));
  auto* title = new QLabel(QStringLiteral("Install Thermal Printer Driver"), card);
  setTextStyle(title, TextStyle::titleMedium);
  titleRow->addWidget(title, 1);
  column->addLayout(titleRow);
  auto* line = new QLabel(
      QStringLiteral("Installs the built-in Windows \"Generic / Text Only\" driver — no download needed."), card);
  line->setWordWrap(true);
  setTextStyle(line, TextStyle::bodySmall);
  column->addWidget(line);

  auto* nameLabel = new QLabel(QStringLiteral("Printer Name"), card);
  setInputLabel(nameLabel);
  column->addWidget(nameLabel);
  printerName_ = new QLineEdit(QStringLiteral("Thermal Printer"), card);
  printerName_->setPlaceholderText(QStringLiteral("e.g. Thermal Printer"));
  column->addWidget(printerName_);

  auto* portLabel = new QLabel(QStringLiteral("USB Port"), card);
  setInputLabel(portLabel);
  column->addWidget(portLabel);
  auto* portRow = new QHBoxLayout;
  ports_ = new QComboBox(card);
  portsLoading_ = new QProgressBar(card);
  // A range of 0 to 0 makes the bar a busy indicator with no percentage.
  portsLoading_->setRange(0, 0);
  portsLoading_->setTextVisible(false);
  refreshPorts_ = new QToolButton(card);
  refreshPorts_->setToolTip(QStringLiteral("Refresh Ports"));
  refreshPorts_->setIcon(materialIcon(QStringLiteral("refresh"), 20, IconStyle::outlined, palette().color(QPalette::WindowText)));
  portRow->addWidget(ports_, 1);
  portRow->addWidget(portsLoading_, 1);
  portRow->addWidget(refreshPorts_);
  column->addLayout(portRow);
  // selectedPort_ follows the combo box. Clearing the box reports an empty text, which is stored
  // as no port, and the install button then does nothing.
  connect(ports_, &QComboBox::currentTextChanged, this, [this](const QString& port) {
    selectedPort_ = port.isEmpty() ? std::nullopt : std::optional<QString>(port);
  });
  connect(refreshPorts_, &QToolButton::clicked, this, [this] { spawn(loadPortsOn(Self(this))); });

  installResult_ = new QLabel(card);
  installResult_->setWordWrap(true);
  installResult_->hide();
  column->addWidget(installResult_);

  auto* noticeRow = new QHBoxLayout;
  noticeRow->addWidget(new MaterialIcon(QStringLiteral("shield"), 18, IconStyle::outlined, card));
  auto* notice = new QLabel(
      QStringLiteral("A Windows admin (UAC) prompt will appear. Click \"Yes\" to allow the installation."), card);
  notice->setWordWrap(true);
  setTextStyle(notice, TextStyle::bodySmall);
  noticeRow->addWidget(notice, 1);
  column->addLayout(noticeRow);

  // "&&": a single "&" would make a mnemonic.
  install_ = fullWidthButton(QStringLiteral("Install Driver && Add Printer"), QStringLiteral("download"), card);
  connect(install_, &QPushButton::clicked, this, [this] {
    const QString name = printerName_->text().trimmed();
    // A name of blanks only is empty after trimming and is ignored, as is a click with no port
    // chosen or during a running install.
    if (name.isEmpty() || !selectedPort_ || installing_) return;
    spawn(installOn(Self(this), *selectedPort_, name));
  });
  column->addWidget(install_);
  // Both the combo box and the busy bar would show otherwise; this leaves just the combo box until
  // a load starts.
  showPortsLoading(false);
  return card;
}

void UsbPrinterConnectPanel::showPortsLoading(bool loading) {
  // Ports are also loaded when no driver card was built, and then there are no widgets to switch.
  if (ports_ == nullptr) return;
  ports_->setVisible(!loading);
  portsLoading_->setVisible(loading);
  refreshPorts_->setEnabled(!loading);
}

QStringList UsbPrinterConnectPanel::queueCardTexts() const {
  QStringList texts;
  for (const QString& name : queueNames_) texts << name + QStringLiteral(" · ") + queueStateText(name);
  return texts;
}

// "Connected", "Available", or what keeps the queue from printing and the system's reasons.
QString UsbPrinterConnectPanel::queueStateText(const QString& name) const {
  const PrinterStatus status = container_.read(printerStatusProvider);
  // A queue without an entry gives an empty string, which stands for no problem here. With the
  // problem "Printer stopped (paused)", the connected queue reads "Connected · Printer stopped
  // (paused)" and another queue just "Printer stopped (paused)".
  const QString problem = queueProblems_.value(name);
  if (status.connected && status.savedPrinterName == name) {
    return problem.isEmpty() ? QStringLiteral("Connected") : QStringLiteral("Connected · ") + problem;
  }
  return problem.isEmpty() ? QStringLiteral("Available") : problem;
}

// Throws away the cards and builds them again from the panel's fields and the current printer
// status. It also sets the scan button, so code that changes scanning_ or the queue list has to
// call it afterwards.
void UsbPrinterConnectPanel::rebuildDevices() {
  clearLayout(devices_);
  const PrinterStatus status = container_.read(printerStatusProvider);
  if (status.connectedOver(PrinterConnectionType::usb)) {
    auto* testPrint = new QPushButton(QStringLiteral("Test Print"), this);
    setButtonKind(testPrint, ButtonKind::text);
    connect(testPrint, &QPushButton::clicked, this, [this] { spawn(testPrintOn(Self(this))); });
    auto* disconnect = new QToolButton(this);
    disconnect->setToolTip(QStringLiteral("Disconnect"));
    disconnect->setIcon(materialIcon(QStringLiteral("close"), 20, IconStyle::filled, kDeviceSnackRed));
    connect(disconnect, &QToolButton::clicked, this, [this] { spawn(disconnectOn(Self(this))); });
    devices_->addWidget(new ConnectedDeviceCard(QStringLiteral("check_circle"),
                                                status.savedPrinterName.value_or(QStringLiteral("Unknown Printer")),
                                                printerQueueTexts().readyToPrint, {testPrint, disconnect}, this));
  }
  scanButton_->setEnabled(!scanning_);
  scanButton_->setText(scanning_ ? QStringLiteral("Scanning...") : printerQueueTexts().scan);
  // The "none found" card waits for the end of a scan. During a repeated scan the queues of the
  // previous one stay listed.
  if (queueNames_.isEmpty() && !scanning_) {
    auto* empty = new QWidget(this);
    auto* column = new QVBoxLayout(empty);
    auto* icon = new MaterialIcon(QStringLiteral("print_disabled"), 40, IconStyle::outlined, empty);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* text = new QLabel(printerQueueTexts().noneFound, empty);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    devices_->addWidget(empty);
    return;
  }
  for (const QString& name : queueNames_) {
    const bool connected = status.connected && status.savedPrinterName == name;
    auto* card = new QFrame(this);
    card->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(card);
    row->addWidget(new MaterialIcon(connected ? QStringLiteral("print") : printerQueueTexts().icon, 24,
                                    IconStyle::outlined, card));
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(name, card);
    setTextStyle(title, TextStyle::titleSmall);
    texts->addWidget(title);
    auto* state = new ElidedLabel(queueStateText(name), card);
    setTextStyle(state, TextStyle::bodySmall);
    texts->addWidget(state);
    row->addLayout(texts, 1);
    if (!connected) {
      auto* connectButton = new QPushButton(QStringLiteral("Connect"), card);
      setButtonKind(connectButton, ButtonKind::outlined);
      // The name is captured by value, since a later scan replaces queueNames_ while the button
      // may still exist.
      connect(connectButton, &QPushButton::clicked, this, [this, name] { connectQueue(name); });
      row->addWidget(connectButton);
    }
    devices_->addWidget(card);
  }
}

// Starts a new generation, which makes a scan still in flight stale. If scan 3 is waiting when an
// install triggers scan 4, scan 3 finds 3 != 4 after its wait and leaves the list to scan 4.
void UsbPrinterConnectPanel::scan() {
  const int generation = ++scanGeneration_;
  scanning_ = true;
  rebuildDevices();
  spawn(scanOn(Self(this), generation));
}

// Reads the queues, brings the saved USB connection in line with what is plugged in, publishes the
// list and then tries auto-connect. After a wait, current() must hold before the panel is touched:
// it is false once the panel is gone or a newer scan has begun.
Task<void> UsbPrinterConnectPanel::scanOn(Self self, int generation) {
  ProviderContainer& container = self->container_;
  const auto current = [&self, generation] { return self && self->scanGeneration_ == generation; };
  std::exception_ptr failure;
  try {
    std::shared_ptr<PrinterService> service = container.read(printerServiceProvider);
    const std::vector<PrinterQueueInfo> queues = co_await service->getPrinterQueues();
    if (!current()) co_return;
    QStringList names;
    QHash<QString, QString> problems;
    for (const PrinterQueueInfo& queue : queues) {
      names << queue.name;
      if (const std::optional<QString> problem = printerQueueProblem(queue)) {
        // The problem "Printer stopped" with the reason "paused" becomes "Printer stopped
        // (paused)"; several reasons are joined by commas. The two-argument arg() fills both
        // places in one pass, so a "%2" within the problem text is left as it is.
        problems.insert(queue.name, queue.reasons.isEmpty()
                                        ? *problem
                                        : QStringLiteral("%1 (%2)").arg(*problem, queue.reasons.join(QStringLiteral(", "))));
      }
    }
    std::shared_ptr<PrinterStatusNotifier> status = container.notifier(printerStatusProvider);
    const PrinterStatus shown = status->state();
    if (shown.connectedOver(PrinterConnectionType::usb)) {
      // The service's own queue name comes first, then the saved id, then the saved name. If all
      // are missing the name is empty, the unplugged check is skipped and the session is kept
      // active.
      const QString queue =
          service->queueName().value_or(shown.savedId.value_or(shown.savedPrinterName.value_or(QString())));
      const PlatformPrinterService platform(container.read(printerQueueClientProvider));
      if (!queue.isEmpty() && co_await platform.isUsbQueueDefinitelyUnplugged(queue)) {
        // Only a queue that is definitely unplugged is disconnected; an uncertain answer keeps the
        // session. The disconnect stands even if this scan has become stale, but only the current
        // scan redraws.
        co_await status->disconnect();
        if (current()) self->rebuildDevices();
      } else {
        co_await status->ensureUsbSessionActive();
      }
    }
    if (!current()) co_return;
    // Names, problems and the flag change together with no wait in between, so no redraw can pair
    // new names with old problems.
    self->queueNames_ = std::move(names);
    self->queueProblems_ = std::move(problems);
    self->scanning_ = false;
    self->rebuildDevices();
    // Comes after the list is shown, so a slow auto-connect does not hold it back. An exception
    // from it still reaches the handler below, with the new list in place.
    co_await status->tryAutoConnectUsb();
  } catch (...) {
    failure = std::current_exception();
  }
  // A stale scan's error is dropped without a message. For the current one the flag must be
  // cleared, or the scan button would stay disabled.
  if (failure && current()) {
    self->scanning_ = false;
    self->rebuildDevices();
    showAppSnackBar(QStringLiteral("Error scanning printers: ") + errorText(failure), kDeviceSnackRed);
  }
}

void UsbPrinterConnectPanel::connectQueue(const QString& name) { spawn(connectOn(Self(this), name)); }

// Takes the name by value, because the caller's string may belong to a button that is deleted
// during the wait.
Task<void> UsbPrinterConnectPanel::connectOn(Self self, QString name) {
  if (!self) co_return;
  ProviderContainer& container = self->container_;
  std::shared_ptr<PrinterService> service = container.read(printerServiceProvider);
  const bool connected = co_await service->connectUsbPrinter(name);
  if (!self) co_return;
  if (!connected) {
    showAppSnackBar(QStringLiteral("Failed to connect to ") + name, kDeviceSnackRed);
    co_return;
  }
  // The status gets the service's queue name as the id, or the shown name if there is none. It is
  // set before the rebuild, which reads it to mark the card as connected.
  container.notifier(printerStatusProvider)->connectUSB(service->queueName().value_or(name), name);
  self->rebuildDevices();
  showAppSnackBar(QStringLiteral("Connected to ") + name, kSnackBarGreen);
  // The callback comes last, so nothing here touches the panel after it has run.
  if (self->onConnected_) self->onConnected_();
}

// Keeps the service in a local shared pointer for the whole print. The outcome, good or bad, is
// reported only if the panel still exists.
Task<void> UsbPrinterConnectPanel::testPrintOn(Self self) {
  std::shared_ptr<PrinterService> service = self->container_.read(printerServiceProvider);
  std::exception_ptr failure;
  try {
    co_await service->printDemoReceipt();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showAppSnackBar(QStringLiteral("Print failed: ") + errorText(failure), kDeviceSnackRed);
  } else {
    showAppSnackBar(QStringLiteral("Test print sent to printer"), kSnackBarGreen);
  }
}

Task<void> UsbPrinterConnectPanel::disconnectOn(Self self) {
  co_await self->container_.notifier(printerStatusProvider)->disconnect();
  if (self) self->rebuildDevices();
}

Task<void> UsbPrinterConnectPanel::loadPortsOn(Self self) {
  self->showPortsLoading(true);
  const QStringList ports = co_await self->container_.read(printerServiceProvider)->getUsbPrinterPorts();
  if (!self) co_return;
  // Needed when there is no combo box to report a choice. With one, clear() resets the port to
  // none and addItems() selects the first entry, so the ports "USB001" and "USB002" end with
  // "USB001" either way.
  self->selectedPort_ = ports.isEmpty() ? std::nullopt : std::optional<QString>(ports.front());
  if (self->ports_ != nullptr) {
    self->ports_->clear();
    self->ports_->addItems(ports);
  }
  self->showPortsLoading(false);
}

// Requires the driver card, as install_ and installResult_ are used unchecked; the card's own
// button is what starts it. installing_ blocks a second install until the result is in.
Task<void> UsbPrinterConnectPanel::installOn(Self self, QString port, QString name) {
  self->installing_ = true;
  self->install_->setEnabled(false);
  self->install_->setText(QStringLiteral("Installing... (approve UAC prompt)"));
  self->installResult_->hide();
  const DriverInstallResult result =
      co_await self->container_.read(printerServiceProvider)->installThermalPrinterDriver(port, name);
  if (!self) co_return;
  self->installing_ = false;
  self->install_->setEnabled(true);
  self->install_->setText(QStringLiteral("Install Driver && Add Printer"));
  self->installResult_->setText((result.success ? QStringLiteral("✓ ") : QStringLiteral("✗ ")) + result.message);
  self->installResult_->setStyleSheet(result.success ? QStringLiteral("color: #2E7D32;") : QStringLiteral("color: #C62828;"));
  self->installResult_->show();
  if (result.success) spawn(scanAfterInstall(self));
}

Task<void> UsbPrinterConnectPanel::scanAfterInstall(Self self) {
  co_await self->container_.read(clockProvider)->delay(kScanAfterInstall);
  // The panel may have been closed during the delay, and then there is no scan.
  if (self) self->scan();
}

}  // namespace morvado
