/*
 * Runs the life of a printer link and mirrors it into providers. A scan fills lastScanResults_ and
 * the advertised names; connecting drops the former link, publishes the new one, watches its state
 * and saves its id. A lost link resets the providers and, unless the user disconnected, starts a
 * timer that leads to autoReconnect(), which takes a device the transport already holds or scans
 * for the saved id. Coroutines that touch the manager after a wait are static: they take a raw
 * pointer with a LifetimeWatch and check it before going on.
 */
#include "features/hardware/data/bluetooth_manager.h"

#include "core/logging/app_log.h"
#include "core/providers/core_providers.h"
#include "features/hardware/data/bluetooth_printer.h"
#include "features/hardware/data/pdf_receipt_generator.h"
#include "features/hardware/data/printer_status_notifier.h"

#include <QHash>

#include <stdexcept>

namespace morvado {

namespace {

const QString kSavedDeviceKey = QStringLiteral("saved_bluetooth_device");
constexpr std::chrono::seconds kScanStop{15};
constexpr std::chrono::seconds kReconnectDelay{3};
constexpr std::chrono::seconds kConnectLimit{30};
// Falls within kScanStop: autoReconnect() looks through the results after 5 seconds, before the
// scan's own stop at 15.
constexpr std::chrono::seconds kSavedDeviceScan{5};

QString adapterStateName(BleAdapterState state) {
  switch (state) {
    case BleAdapterState::unknown: return QStringLiteral("unknown");
    case BleAdapterState::unavailable: return QStringLiteral("unavailable");
    case BleAdapterState::unauthorized: return QStringLiteral("unauthorized");
    case BleAdapterState::turningOn: return QStringLiteral("turningOn");
    case BleAdapterState::on: return QStringLiteral("on");
    case BleAdapterState::turningOff: return QStringLiteral("turningOff");
    case BleAdapterState::off: return QStringLiteral("off");
  }
  // Reached only by a value outside the enum; with no default case a compiler can point out a
  // state the switch misses.
  return QStringLiteral("unknown");
}

bool holdsDevice(const std::vector<BleDevice>& devices, const QString& remoteId) {
  for (const BleDevice& device : devices) {
    if (device.remoteId == remoteId) return true;
  }
  return false;
}

}  // namespace

// The container is kept by reference and must outlive the manager.
BluetoothManager::BluetoothManager(ProviderContainer& container)
    : container_(container),
      transport_(container.read(bleTransportProvider)),
      clock_(container.read(clockProvider)) {}

BluetoothManager::~BluetoothManager() = default;

QString BluetoothManager::displayNameForDevice(const BleDevice& device) const {
  return bleDeviceDisplayName(device, windowsNames_, *transport_);
}

QString BluetoothManager::displayNameForScanResult(const BleScanResult& result) const {
  return bleScanDisplayName(result, windowsNames_, *transport_);
}

// Clearing forUi_ also keeps results that arrive later out of scannedDevicesProvider.
void BluetoothManager::finishScreenScan() {
  forUi_ = false;
  container_.notifier(isScanningProvider)->set(false);
}

// The watch is taken here, while the manager exists, and goes to the coroutine beside the raw
// pointer.
Task<void> BluetoothManager::startScan(bool forUi) { return startScanOn(this, lifetime_.watch(), forUi); }

// Stops a running scan, starts the transport's and only then subscribes to its results. A failure
// lowers the scanning flag and goes on to the caller; if the manager ends during a wait, the
// coroutine returns quietly.
Task<void> BluetoothManager::startScanOn(BluetoothManager* self, LifetimeWatch alive, bool forUi) {
  std::exception_ptr failure;
  try {
    co_await self->stopScan();
    if (!alive.alive()) co_return;
    // Set after stopScan(), which resets both this flag and isScanningProvider through
    // finishScreenScan().
    self->forUi_ = forUi;
    if (forUi) self->container_.notifier(isScanningProvider)->set(true);
    co_await self->transport_->startScan();
    if (!alive.alive()) co_return;
    self->listenWindowsNames();
    AppLog::d(QStringLiteral("Scan started successfully (forUi: %1)").arg(QLatin1String(forUi ? "true" : "false")));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    AppLog::w(QStringLiteral("Error starting scan"), failure);
    if (alive.alive()) self->finishScreenScan();
    std::rethrow_exception(failure);
  }
  // The handlers use the bare pointer, so the subscription is a member and goes when the manager
  // does.
  self->scanResults_ = self->transport_->scanResults().listen(
      [self](const std::vector<BleScanResult>& results) { self->onScanResults(results); },
      [self](std::exception_ptr error) {
        AppLog::w(QStringLiteral("Scan stream error"), error);
        self->finishScreenScan();
      });
  self->scanStops_.push_back(self->clock_->singleShot(kScanStop, [self] {
    spawn(self->stopScan());
    AppLog::d(QStringLiteral("Scan timed out"));
  }));
}

// Keeps one entry per device id, at the place where the id first came but with its latest data: A,
// B, A gives the second A at position 0 and B at position 1.
void BluetoothManager::onScanResults(const std::vector<BleScanResult>& results) {
  AppLog::d(QStringLiteral("Scan results: %1 devices found").arg(results.size()));
  std::vector<BleScanResult> unique;
  QHash<QString, size_t> positions;
  for (const BleScanResult& result : results) {
    auto found = positions.constFind(result.device.remoteId);
    if (found != positions.constEnd()) {
      unique[*found] = result;
    } else {
      positions.insert(result.device.remoteId, unique.size());
      unique.push_back(result);
    }
  }
  lastScanResults_ = std::move(unique);
  // A background scan, as autoReconnect() starts it, leaves its results in lastScanResults_ alone.
  if (forUi_) container_.notifier(scannedDevicesProvider)->set(lastScanResults_);
}

void BluetoothManager::listenWindowsNames() {
  advertisements_ = transport_->advertisements().listen([this](const BleAdvertisement& advertisement) {
    const std::optional<QString> name = resolveNameFromWinBleDevice(advertisement);
    if (!name) return;
    const QString key = normalizeBleAddress(advertisement.address);
    auto known = windowsNames_.constFind(key);
    // Devices advertise again and again; an unchanged name ends here and does not set the screen's
    // list anew.
    if (known != windowsNames_.constEnd() && *known == *name) return;
    windowsNames_.insert(key, *name);
    // A copy, so the list shows the new name.
    if (forUi_ && !lastScanResults_.empty()) container_.notifier(scannedDevicesProvider)->set(lastScanResults_);
  });
}

void BluetoothManager::stopScanNow() {
  finishScreenScan();
  scanResults_ = {};
  advertisements_ = {};
}

// Resets the local state before waiting for the transport, so the screen sees the end of the scan
// without delay. The transport's error is only logged, which lets startScan() go on after a failed
// stop.
Task<void> BluetoothManager::stopScan() {
  stopScanNow();
  std::shared_ptr<BleTransport> transport = transport_;
  try {
    co_await transport->stopScan();
  } catch (...) {
    AppLog::w(QStringLiteral("Error stopping scan"), std::current_exception());
  }
}

Task<void> BluetoothManager::connectToDevice(BleDevice device) { return connectOn(this, lifetime_.watch(), std::move(device)); }

// Replaces the current link by one to this device. Any failure up to the state watch resets the
// link state and is thrown on; what follows, saving the id and warming up, cannot undo a
// connection that stands.
Task<void> BluetoothManager::connectOn(BluetoothManager* self, LifetimeWatch alive, BleDevice device) {
  const QString name = self->displayNameForDevice(device);
  std::exception_ptr failure;
  try {
    AppLog::d(QStringLiteral("Attempting to connect to %1...").arg(name));
    // A connection that is asked for lets scheduleReconnect() work again after the user's earlier
    // disconnect.
    self->userDisconnected_ = false;
    // False leaves userDisconnected_ alone: this only clears the way, and a later loss of the new
    // link should still lead to a reconnect.
    co_await self->disconnectDevice(false);
    if (!alive.alive()) co_return;
    co_await self->transport_->connect(device, kConnectLimit);
    if (!alive.alive()) co_return;
    // Published before the watch starts, because the transport reports a state inside listen(). A
    // link already lost by then is cleared by markLinkLost(); in the opposite order these lines
    // would show it as connected again.
    self->container_.notifier(connectedDeviceProvider)->set(device);
    self->container_.notifier(printerStatusProvider)->connectBluetooth(device, name);
    self->watchConnectionState(device, false);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    AppLog::w(QStringLiteral("Error connecting to device"), failure);
    if (alive.alive()) self->markLinkLost();
    std::rethrow_exception(failure);
  }
  std::shared_ptr<Preferences> preferences = self->container_.read(preferencesProvider);
  bool saved = false;
  try {
    saved = co_await preferences->setString(kSavedDeviceKey, device.remoteId);
  } catch (...) {
    saved = false;
  }
  // A false result and an exception end alike: the printer stays connected, but its id was not
  // stored for a later reconnect.
  if (!saved) AppLog::w(QStringLiteral("Error saving device"));
  if (!alive.alive()) co_return;
  AppLog::d(QStringLiteral("Connected to ") + name);
  // Finds the writable characteristic ahead of the first print. Spawned, so the caller does not
  // wait for it.
  spawn(self->container_.read(bluetoothPrinterProvider)->prewarmForPrint(device));
  // The fonts load off the UI thread now, so the first strict receipt does not wait for them.
  spawn(PdfReceiptGenerator::prewarmFonts());
}

// Publishes each state of the device and treats a real disconnect as a lost link: connected
// followed by disconnected resets the providers and schedules a reconnect. A standard exception
// from a provider is logged and does not reach the stream. Assigning the member replaces the watch
// on the device before.
void BluetoothManager::watchConnectionState(const BleDevice& device, bool fromAutoReconnect) {
  // Held by pointer because the captures of a lambda that is not mutable are read-only, while the
  // flag must last from one state to the next.
  auto hasBeenConnected = std::make_shared<bool>(false);
  connectionState_ = transport_->connectionStates(device).listen([this, device, hasBeenConnected,
                                                                  fromAutoReconnect](const BleConnectionState& state) {
    try {
      container_.notifier(connectionStateProvider)->set(state);
      if (state == BleConnectionState::connected) *hasBeenConnected = true;
      if (state != BleConnectionState::disconnected) return;
      // A disconnected state before the first connected one is stale while the client still holds the device.
      if (*hasBeenConnected || !holdsDevice(transport_->connectedDevices(), device.remoteId)) {
        markLinkLost();
        scheduleReconnect();
      }
    } catch (const std::exception& error) {
      AppLog::d((fromAutoReconnect
                     ? QStringLiteral("Error updating auto-reconnect connection state (provider likely disposed): ")
                     : QStringLiteral("Error updating connection state (provider likely disposed): ")) +
                QString::fromUtf8(error.what()));
    }
  });
}

void BluetoothManager::clearCharacteristicCache() { container_.read(bluetoothPrinterProvider)->clearCharacteristicCache(); }

// The common end of a lost link, a failed connect and a disconnect. The characteristic cache goes
// too, so the next connection discovers its services afresh.
void BluetoothManager::markLinkLost() {
  clearCharacteristicCache();
  container_.notifier(connectedDeviceProvider)->set(std::nullopt);
  container_.notifier(connectionStateProvider)->set(BleConnectionState::disconnected);
  container_.notifier(printerStatusProvider)->markBluetoothDisconnected();
}

// Waits 3 seconds, then starts reconnectLater(). A second loss replaces the timer of the first, as
// there is one slot for it.
void BluetoothManager::scheduleReconnect() {
  if (userDisconnected_) return;
  reconnectTimer_ = clock_->singleShot(kReconnectDelay, [this] { spawn(reconnectLater(this, lifetime_.watch())); });
}

// Runs detached from the timer with nobody waiting for it, so its errors end in the log.
Task<void> BluetoothManager::reconnectLater(BluetoothManager* self, LifetimeWatch alive) {
  try {
    const std::optional<QString> saved = co_await self->getSavedDeviceId();
    // Another path may have connected a printer during the delay; that link is left as it is.
    if (!alive.alive() || !saved || self->container_.read(connectedDeviceProvider)) co_return;
    co_await self->autoReconnect();
  } catch (...) {
    AppLog::w(QStringLiteral("Scheduled Bluetooth reconnect failed"), std::current_exception());
  }
}

Task<void> BluetoothManager::autoReconnect() { return autoReconnectOn(this, lifetime_.watch()); }

// Looks for the saved device in two steps: among those the transport already holds connected, then
// by a short background scan. Without a saved id nothing happens, and errors are logged, not
// thrown.
Task<void> BluetoothManager::autoReconnectOn(BluetoothManager* self, LifetimeWatch alive) {
  try {
    const std::optional<QString> saved = co_await self->getSavedDeviceId();
    if (!alive.alive() || !saved) co_return;
    for (const BleDevice& device : self->transport_->connectedDevices()) {
      if (device.remoteId != *saved) continue;
      try {
        const QString name = self->displayNameForDevice(device);
        // The link exists already, so the providers are set directly without a connect() call, and
        // the state watch follows once they are.
        self->container_.notifier(connectedDeviceProvider)->set(device);
        self->container_.notifier(connectionStateProvider)->set(BleConnectionState::connected);
        self->container_.notifier(printerStatusProvider)->connectBluetooth(device, name);
        AppLog::i(QStringLiteral("Auto-reconnected to ") + name);
      } catch (const std::exception& error) {
        AppLog::d(QStringLiteral("Auto-reconnect state update skipped (provider disposed): ") +
                  QString::fromUtf8(error.what()));
        co_return;
      }
      spawn(self->container_.read(bluetoothPrinterProvider)->prewarmForPrint(device));
      self->watchConnectionState(device, true);
      co_return;
    }
    AppLog::d(QStringLiteral("Scanning for saved device..."));
    // Not for the screen: the scanning flag stays down and the results are not published.
    co_await self->startScan(false);
    if (!alive.alive()) co_return;
    co_await self->clock_->delay(kSavedDeviceScan);
    if (!alive.alive()) co_return;
    for (const BleScanResult& result : self->lastScanResults_) {
      if (result.device.remoteId == *saved) {
        // Goes the full way of a connection, including the state watch and saving the id; its
        // error is caught below.
        co_await self->connectToDevice(result.device);
        co_return;
      }
    }
    AppLog::d(QStringLiteral("Saved device not found"));
  } catch (...) {
    AppLog::w(QStringLiteral("Error auto-reconnecting"), std::current_exception());
  }
}

// Preferences must be loaded before the key is read. A failed load gives none, the same as no
// saved device.
Task<std::optional<QString>> BluetoothManager::getSavedDeviceId() {
  std::shared_ptr<Preferences> preferences = container_.read(preferencesProvider);
  try {
    co_await preferences->load();
    co_return preferences->getString(kSavedDeviceKey);
  } catch (...) {
    AppLog::w(QStringLiteral("Error getting saved device"), std::current_exception());
  }
  co_return std::nullopt;
}

Task<void> BluetoothManager::disconnectDevice(bool userInitiated) {
  return disconnectOn(this, lifetime_.watch(), userInitiated);
}

// Errors are logged and not thrown, so connectOn() goes on to its new connection even when the old
// one did not close properly.
Task<void> BluetoothManager::disconnectOn(BluetoothManager* self, LifetimeWatch alive, bool userInitiated) {
  try {
    // Dropped first, or a pending reconnect could bring back the link while it is being closed.
    self->reconnectTimer_ = {};
    // Set before the wait, since the state watch still runs during it and scheduleReconnect()
    // reads this flag when the disconnect is reported. It stays set until the next
    // connectToDevice().
    if (userInitiated) self->userDisconnected_ = true;
    if (const std::optional<BleDevice> device = self->container_.read(connectedDeviceProvider)) {
      co_await self->transport_->disconnect(*device);
      if (!alive.alive()) co_return;
      self->connectionState_ = {};
      self->clearCharacteristicCache();
    }
    // Runs without a connected device too, so the providers end in the disconnected state either
    // way.
    self->markLinkLost();
  } catch (...) {
    AppLog::w(QStringLiteral("Error disconnecting device"), std::current_exception());
  }
}

Task<void> BluetoothManager::sendData(BleDevice device, QByteArray bytes) {
  std::shared_ptr<BleTransport> transport = transport_;
  try {
    const std::vector<BleService> services = co_await transport->discoverServices(device);
    std::optional<BleCharacteristic> target;
    for (const BleService& service : services) {
      for (const BleCharacteristic& characteristic : service.characteristics) {
        if (characteristic.write) {
          target = characteristic;
          break;
        }
      }
      // The inner break leaves only one service's characteristics; this one ends the search at the
      // first match.
      if (target) break;
    }
    if (!target) throw std::runtime_error("No writable characteristic found");
    co_await transport->write(device, *target, std::move(bytes), false);
    AppLog::d(QStringLiteral("Data sent successfully"));
  } catch (...) {
    AppLog::w(QStringLiteral("Error sending data"), std::current_exception());
    throw;
  }
}

// Takes the first state of the stream, which is the adapter's current one, as the answer. Every
// state but on, turningOn included, counts as off, and so does an error.
Task<bool> BluetoothManager::isBluetoothOn() {
  std::shared_ptr<BleTransport> transport = transport_;
  try {
    Completer<BleAdapterState> first;
    Task<BleAdapterState> answer = first.task();
    Subscription states = transport->adapterStates().listen(
        [first](const BleAdapterState& state) { first.complete(state); },
        [first](std::exception_ptr error) { first.fail(error); });
    // Lets go of the local handle, so that only the two listeners can still answer the task.
    first = {};
    const BleAdapterState state = co_await std::move(answer);
    const bool on = state == BleAdapterState::on;
    AppLog::d(QStringLiteral("Bluetooth is on: %1 (state: %2)").arg(QLatin1String(on ? "true" : "false"), adapterStateName(state)));
    co_return on;
  } catch (...) {
    AppLog::w(QStringLiteral("Error checking Bluetooth state"), std::current_exception());
  }
  co_return false;
}

// A failed query reads as not supported.
Task<bool> BluetoothManager::isBluetoothAvailable() {
  std::shared_ptr<BleTransport> transport = transport_;
  try {
    const bool supported = co_await transport->isSupported();
    AppLog::d(QStringLiteral("Bluetooth supported: ") + QLatin1String(supported ? "true" : "false"));
    co_return supported;
  } catch (...) {
    AppLog::w(QStringLiteral("Error checking Bluetooth availability"), std::current_exception());
  }
  co_return false;
}

// The first state arrives with the subscription, so adapterStateProvider is filled without waiting
// for a change. Calling this again replaces the subscription.
void BluetoothManager::initAdapterStateMonitoring() {
  adapterState_ = transport_->adapterStates().listen(
      [this](const BleAdapterState& state) {
        AppLog::d(QStringLiteral("Bluetooth adapter state changed: ") + adapterStateName(state));
        container_.notifier(adapterStateProvider)->set(state);
      },
      [](std::exception_ptr error) { AppLog::w(QStringLiteral("Error monitoring adapter state"), error); });
}

// Hands over the container itself, because the manager reads and sets providers long after it is
// built.
const Provider<std::shared_ptr<BluetoothManager>> bluetoothManagerProvider{
    "bluetoothManagerProvider", [](Ref& ref) { return std::make_shared<BluetoothManager>(ref.container()); }};

}  // namespace morvado
