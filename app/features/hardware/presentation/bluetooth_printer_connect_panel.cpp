/*
 * Shows the state of the Bluetooth manager's providers and starts its operations. Each provider
 * change runs rebuild(), which draws the whole device list anew from what the providers hold, so
 * the click handlers do not touch the list themselves. Opening, scanning and connecting are static
 * coroutines that hold the panel through a QPointer, because it can be destroyed while they wait.
 * The destructor stops the scan.
 */
#include "features/hardware/presentation/bluetooth_printer_connect_panel.h"

#include "core/logging/error_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "features/hardware/data/bluetooth_manager.h"
#include "features/hardware/presentation/connected_device_card.h"
#include "core/widgets/device_snack_colors.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

// Cannot be dismissed by a click outside or Escape; closed by the connect's end.
class ConnectingDialog : public QDialog {
 public:
  ConnectingDialog(const QString& name, QWidget* parent) : QDialog(parent) {
    setModal(true);
    // Takes away the title bar's close button, which would do nothing here because reject() is
    // empty.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* row = new QHBoxLayout(this);
    row->addWidget(new CircularProgressIndicator(24, 3, this));
    row->addWidget(new QLabel(QStringLiteral("Connecting to ") + name + QStringLiteral("..."), this));
  }

 protected:
  void reject() override {}
};

}  // namespace

BluetoothPrinterConnectPanel::BluetoothPrinterConnectPanel(ProviderContainer& container,
                                                           std::function<void()> onConnected, QWidget* parent)
    : QWidget(parent), container_(container), onConnected_(std::move(onConnected)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  offNotice_ = new QLabel(QStringLiteral("Bluetooth is not enabled"), this);
  offNotice_->setStyleSheet(QStringLiteral("background: #FFF3E0; color: #E65100; border-radius: 8px; padding: 10px;"));
  column->addWidget(offNotice_);
  scanButton_ = new QPushButton(QStringLiteral("Scan for Devices"), this);
  setButtonKind(scanButton_, ButtonKind::filled);
  scanButton_->setMinimumHeight(40);
  connect(scanButton_, &QPushButton::clicked, this, [this] { spawn(scanOn(Self(this))); });
  column->addWidget(scanButton_);
  devices_ = new QVBoxLayout;
  devices_->setSpacing(8);
  column->addLayout(devices_);
  column->addStretch(1);

  // One callback serves all four providers and ignores the new value, since rebuild() reads each
  // of them itself.
  const auto refresh = [this](const auto&) { rebuild(); };
  watches_.push_back(container_.listen(scannedDevicesProvider, refresh));
  watches_.push_back(container_.listen(isScanningProvider, refresh));
  watches_.push_back(container_.listen(adapterStateProvider, refresh));
  watches_.push_back(container_.listen(connectedDeviceProvider, refresh));
  rebuild();
  // Queued, so the opening work starts from the event loop after the constructor has returned.
  // With the panel as context object, the call is dropped if the panel is deleted first.
  QMetaObject::invokeMethod(this, [this] { spawn(openOn(Self(this))); }, Qt::QueuedConnection);
}

BluetoothPrinterConnectPanel::~BluetoothPrinterConnectPanel() {
  // Unsubscribed first, so that a state change caused by stopScan() cannot call rebuild() on a
  // panel being destroyed.
  watches_.clear();
  spawn(container_.read(bluetoothManagerProvider)->stopScan());
}

// Reconnects only if Bluetooth is both available and on. The panel is tested again after each of
// these two waits, so closing it meanwhile ends the sequence before autoReconnect(). The local
// shared_ptr keeps the manager alive across the waits, whatever happens to the panel.
Task<void> BluetoothPrinterConnectPanel::openOn(Self self) {
  if (!self) co_return;
  std::shared_ptr<BluetoothManager> manager = self->container_.read(bluetoothManagerProvider);
  manager->initAdapterStateMonitoring();
  if (!co_await manager->isBluetoothAvailable() || !self) co_return;
  if (!co_await manager->isBluetoothOn() || !self) co_return;
  co_await manager->autoReconnect();
}

// Touches no widget: the button's "Scanning..." text and its disabled state come from
// isScanningProvider by way of rebuild(). A scan error is dropped if the panel has gone by then.
Task<void> BluetoothPrinterConnectPanel::scanOn(Self self) {
  std::shared_ptr<BluetoothManager> manager = self->container_.read(bluetoothManagerProvider);
  std::exception_ptr failure;
  try {
    co_await manager->startScan(true);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && self) showAppSnackBar(QStringLiteral("Scan error: ") + errorText(failure), kDeviceSnackRed);
}

void BluetoothPrinterConnectPanel::rebuild() {
  while (QLayoutItem* item = devices_->takeAt(0)) {
    // takeAt() only detaches the layout item; the widget is still a child of the panel and has to
    // be deleted too. Deletion is deferred because a rebuild can be set off from the click of a
    // button in this very list.
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  // Every adapter state other than `on` shows the notice.
  offNotice_->setVisible(container_.read(adapterStateProvider) != BleAdapterState::on);
  const bool scanning = container_.read(isScanningProvider);
  scanButton_->setEnabled(!scanning);
  scanButton_->setText(scanning ? QStringLiteral("Scanning...") : QStringLiteral("Scan for Devices"));
  std::shared_ptr<BluetoothManager> manager = container_.read(bluetoothManagerProvider);
  if (const std::optional<BleDevice> device = container_.read(connectedDeviceProvider)) {
    // The card's layout takes this button over as a child of the card, so it goes away with the
    // card at the next rebuild.
    auto* disconnect = new QToolButton(this);
    disconnect->setToolTip(QStringLiteral("Disconnect"));
    disconnect->setIcon(materialIcon(QStringLiteral("close"), 20, IconStyle::filled, kDeviceSnackRed));
    connect(disconnect, &QToolButton::clicked, this, [this] {
      spawn(container_.read(bluetoothManagerProvider)->disconnectDevice(true));
    });
    devices_->addWidget(new ConnectedDeviceCard(QStringLiteral("bluetooth_connected"),
                                                manager->displayNameForDevice(*device), std::nullopt, {disconnect}, this));
  }
  auto* heading = new QLabel(QStringLiteral("Available Devices"), this);
  setTextStyle(heading, TextStyle::titleSmall);
  devices_->addWidget(heading);
  const std::vector<BleScanResult> results = container_.read(scannedDevicesProvider);
  if (results.empty()) {
    devices_->addWidget(new QLabel(QStringLiteral("No devices found"), this));
    return;
  }
  for (const BleScanResult& result : results) {
    const QString name = manager->displayNameForScanResult(result);
    if (name.isEmpty()) continue;
    auto* card = new QFrame(this);
    card->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(card);
    row->addWidget(new MaterialIcon(QStringLiteral("bluetooth"), 24, IconStyle::outlined, card));
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(name, card);
    setTextStyle(title, TextStyle::titleSmall);
    texts->addWidget(title);
    auto* id = new QLabel(result.device.remoteId, card);
    setTextStyle(id, TextStyle::bodySmall);
    texts->addWidget(id);
    row->addLayout(texts, 1);
    auto* connectButton = new QPushButton(QStringLiteral("Connect"), card);
    setButtonKind(connectButton, ButtonKind::outlined);
    // Captured by value: `result` refers into a local vector that is gone once rebuild() returns,
    // long before a click.
    connect(connectButton, &QPushButton::clicked, this,
            [this, result, name] { spawn(connectOn(Self(this), result, name)); });
    row->addWidget(connectButton);
    devices_->addWidget(card);
  }
}

// `result` and `name` are by value because a provider change during the connect rebuilds the list
// and deletes the clicked button, along with the lambda that held them.
Task<void> BluetoothPrinterConnectPanel::connectOn(Self self, BleScanResult result, QString name) {
  // The parent is the window, not the panel, so the dialog can outlive the panel. It deletes
  // itself on closing; the QPointer turns null if the window takes it down earlier.
  QPointer<ConnectingDialog> dialog = new ConnectingDialog(name, self->window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  std::exception_ptr failure;
  try {
    co_await self->container_.read(bluetoothManagerProvider)->connectToDevice(result.device);
  } catch (...) {
    failure = std::current_exception();
  }
  // close() would ask reject(), which this dialog refuses: done() closes it.
  if (dialog) dialog->accept();
  // Tested only after the dialog has been closed, or a panel destroyed during the connect would
  // leave the dialog on screen.
  if (!self) co_return;
  if (failure) {
    showAppSnackBar(QStringLiteral("Failed to connect: ") + errorText(failure), kDeviceSnackRed, std::chrono::seconds(4));
    co_return;
  }
  showAppSnackBar(QStringLiteral("Connected to ") + name, kSnackBarGreen);
  // Comes last, since the callback may close the sheet this panel lives in.
  if (self->onConnected_) self->onConnected_();
}

}  // namespace morvado
