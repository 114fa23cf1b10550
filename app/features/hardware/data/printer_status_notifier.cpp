/*
 * Keeps one PrinterStatus in step with the printer that can be reached over USB or Bluetooth. At
 * the start restore reads the saved printer and tries to connect it; a 5-second timer keeps trying
 * USB while nothing is connected. Once connected, a 4-second probe of that kind checks the link
 * and resets the status when it is gone. Coroutines that use the notifier after a wait take a
 * LifetimeWatch and must ask it first, since the notifier may have been destroyed meanwhile.
 */
#include "features/hardware/data/printer_status_notifier.h"

#include "core/logging/error_text.h"
#include "core/logging/app_log.h"
#include "core/providers/core_providers.h"
#include "features/hardware/data/ble_connection_wait.h"
#include "features/hardware/data/bluetooth_manager.h"
#include "features/hardware/data/bluetooth_state_providers.h"
#include "features/hardware/data/platform_printer_service.h"
#include "features/hardware/data/print_preferences.h"
#include "features/hardware/data/printer_service.h"

#include <stdexcept>

namespace morvado {

namespace {

// restore needs all three keys. The type is stored as the enum's number, so reordering the enum
// would change what a saved value means.
const QString kPrinterTypeKey = QStringLiteral("printer_type");
const QString kPrinterNameKey = QStringLiteral("printer_name");
const QString kPrinterIdKey = QStringLiteral("printer_id");
constexpr std::chrono::seconds kAutoConnectInterval{5};
constexpr std::chrono::seconds kHealthInterval{4};
constexpr std::chrono::seconds kActivityClear{4};
constexpr std::chrono::seconds kBluetoothAnswer{2};
// With a probe every 4 seconds, one missed look is forgiven and the second in a row ends the
// session.
constexpr int kUsbMissesToUnplug = 2;

Task<void> savePrinter(std::shared_ptr<Preferences> preferences, PrinterConnectionType type, QString name, QString id) {
  try {
    // The && chain stops at the first failed write, so the later keys keep their earlier values.
    const bool written = co_await preferences->setInt(kPrinterTypeKey, static_cast<int>(type)) &&
                         co_await preferences->setString(kPrinterNameKey, name) &&
                         co_await preferences->setString(kPrinterIdKey, id);
    if (!written) AppLog::w(QStringLiteral("Error saving printer"));
  } catch (...) {
    AppLog::w(QStringLiteral("Error saving printer"), std::current_exception());
  }
}

}  // namespace

PrinterStatus PrinterStatus::withActivity(bool isPrinting, std::optional<QString> activity) const {
  PrinterStatus next = *this;
  next.printing = isPrinting;
  next.printActivity = std::move(activity);
  return next;
}

PrinterStatusNotifier::PrinterStatusNotifier(ProviderContainer& container)
    : StateNotifier<PrinterStatus>(PrinterStatus{}), container_(&container), clock_(container.read(clockProvider)) {
  spawn(restore(this, lifetime_.watch()));
  // The timer keeps running while connected and merely skips its turn. A saved Bluetooth printer
  // that is not connected gets past this test, but the type check in autoConnect turns it away.
  autoConnectTimer_ = clock_->periodic(kAutoConnectInterval, [this] {
    if (!state().connected) spawn(tryAutoConnectUsb());
  });
}

PrinterStatusNotifier::~PrinterStatusNotifier() = default;

Task<void> PrinterStatusNotifier::restore(PrinterStatusNotifier* self, LifetimeWatch alive) {
  try {
    std::shared_ptr<Preferences> preferences = self->container_->read(preferencesProvider);
    co_await preferences->load();
    if (!alive.alive()) co_return;
    const std::optional<qint64> type = preferences->getInt(kPrinterTypeKey);
    const std::optional<QString> name = preferences->getString(kPrinterNameKey);
    const std::optional<QString> id = preferences->getString(kPrinterIdKey);
    if (!type || !name || !id) co_return;
    // Checked before the cast: a stored 3 is refused here, logged by the catch below, and the
    // status stays as it was.
    if (*type < 0 || *type > 2) throw std::out_of_range("printer_type holds no connection type");
    const auto connection = static_cast<PrinterConnectionType>(*type);
    if (connection == PrinterConnectionType::usb) {
      if (!usbAutoConnectFromPrefs(*preferences)) {
        AppLog::d(QStringLiteral("PrinterStatusNotifier: USB auto-connect disabled, skipping restore"));
        co_return;
      }
      co_await self->tryAutoConnectUsb(name, id);
    } else if (connection == PrinterConnectionType::bluetooth) {
      std::optional<BleDevice> found;
      // If the transport cannot list its devices, the printer counts as not found and the
      // reconnect path below runs, instead of the whole restore failing.
      try {
        for (const BleDevice& device : self->container_->read(bleTransportProvider)->connectedDevices()) {
          if (device.remoteId == *id) found = device;
        }
      } catch (...) {
        found.reset();
      }
      if (found) {
        PrinterStatus restored;
        restored.connectionType = PrinterConnectionType::bluetooth;
        restored.savedPrinterName = name;
        restored.connected = true;
        restored.device = found;
        self->setState(restored);
        // These two providers describe the same connection, so they change together with the
        // status.
        self->container_->notifier(connectedDeviceProvider)->set(found);
        self->container_->notifier(connectionStateProvider)->set(BleConnectionState::connected);
        self->startBluetoothProbe();
        AppLog::i(QStringLiteral("PrinterStatusNotifier: BT \"%1\" found in connectedDevices, restored").arg(*name));
      } else {
        // Gives the saved name without claiming a connection. The reconnect is spawned, not
        // awaited, so restore does not wait for its outcome.
        PrinterStatus saved;
        saved.connectionType = PrinterConnectionType::bluetooth;
        saved.savedPrinterName = name;
        self->setState(saved);
        spawn(self->container_->read(bluetoothManagerProvider)->autoReconnect());
      }
    }
  } catch (...) {
    AppLog::w(QStringLiteral("Error loading saved printer"), std::current_exception());
  }
}

Task<void> PrinterStatusNotifier::tryAutoConnectUsb(std::optional<QString> savedName, std::optional<QString> savedId) {
  // Without a container there are no preferences or services to ask, so the caller gets a task
  // that does nothing and can still be awaited.
  if (container_ == nullptr) return []() -> Task<void> { co_return; }();
  return autoConnect(this, lifetime_.watch(), std::move(savedName), std::move(savedId));
}

Task<void> PrinterStatusNotifier::autoConnect(PrinterStatusNotifier* self, LifetimeWatch alive,
                                              std::optional<QString> savedName, std::optional<QString> savedId) {
  try {
    if (self->state().connected) co_return;
    std::shared_ptr<Preferences> preferences = self->container_->read(preferencesProvider);
    co_await preferences->load();
    if (!alive.alive() || !usbAutoConnectFromPrefs(*preferences)) co_return;
    const std::optional<qint64> type = preferences->getInt(kPrinterTypeKey);
    // The timer passes no name or id, so they come from the preferences; restore passes those it
    // has just read.
    const std::optional<QString> name = savedName ? savedName : preferences->getString(kPrinterNameKey);
    const std::optional<QString> id = savedId ? savedId : preferences->getString(kPrinterIdKey);
    // An empty optional compares unequal to a value, so a missing type stops here too.
    if (type != static_cast<qint64>(PrinterConnectionType::usb) || !name || !id) co_return;
    const PlatformPrinterService platform(self->container_->read(printerQueueClientProvider));
    const bool reachable = co_await platform.isUsbQueueReachable(*id);
    if (!alive.alive()) co_return;
    if (!reachable) {
      AppLog::d(QStringLiteral("PrinterStatusNotifier: USB printer \"%1\" (%2) not plugged in").arg(*name, *id));
      co_return;
    }
    // Another printer may have been connected meanwhile.
    if (self->state().connected) co_return;
    const bool connected = co_await self->container_->read(printerServiceProvider)->connectUsbPrinter(*name);
    // The status turns connected only if the service could also save the name; otherwise a later
    // tick of the timer tries again.
    if (!alive.alive() || !connected || self->state().connected) co_return;
    PrinterStatus usb;
    usb.connectionType = PrinterConnectionType::usb;
    usb.savedPrinterName = name;
    usb.connected = true;
    usb.savedId = id;
    self->setState(usb);
    self->startUsbProbe();
    AppLog::i(QStringLiteral("PrinterStatusNotifier: auto-connected USB printer \"%1\"").arg(*name));
  } catch (...) {
    AppLog::w(QStringLiteral("PrinterStatusNotifier: USB auto-connect failed"), std::current_exception());
  }
}

void PrinterStatusNotifier::connectUSB(QString printerId, QString printerName) {
  // Misses counted against an earlier printer must not shorten the patience with this one.
  usbMissCount_ = 0;
  PrinterStatus usb;
  usb.connectionType = PrinterConnectionType::usb;
  usb.savedPrinterName = printerName;
  usb.connected = true;
  usb.savedId = printerId;
  // The status changes at once, before the printer is saved or looked at; the probes started below
  // reset it if the queue turns out to be absent.
  setState(usb);
  if (container_ == nullptr) return;
  spawn(savePrinter(container_->read(preferencesProvider), PrinterConnectionType::usb, printerName, printerId));
  startUsbProbe();
}

void PrinterStatusNotifier::connectBluetooth(BleDevice device, QString name) {
  usbHealth_ = {};
  PrinterStatus bluetooth;
  bluetooth.connectionType = PrinterConnectionType::bluetooth;
  bluetooth.savedPrinterName = name;
  bluetooth.connected = true;
  bluetooth.device = device;
  setState(bluetooth);
  if (container_ == nullptr) return;
  spawn(savePrinter(container_->read(preferencesProvider), PrinterConnectionType::bluetooth, name, device.remoteId));
  startBluetoothProbe();
}

void PrinterStatusNotifier::startUsbProbe() {
  usbHealth_ = {};
  // The first look happens right away, so a stopped printer shows up without waiting for the first
  // tick.
  spawn(usbProbe(this, lifetime_.watch()));
  usbHealth_ = clock_->periodic(kHealthInterval, [this] {
    // The connection can end or change to Bluetooth while the timer is still held, so each tick
    // checks the kind first.
    if (state().connectedOver(PrinterConnectionType::usb)) spawn(usbProbe(this, lifetime_.watch()));
  });
}

Task<void> PrinterStatusNotifier::usbProbe(PrinterStatusNotifier* self, LifetimeWatch alive) {
  try {
    if (!self->state().connectedOver(PrinterConnectionType::usb)) co_return;
    // Puts the service's queue back if a failed print cleared it, so that printing works again
    // without the user reconnecting.
    co_await self->ensureUsbSessionActive();
    if (!alive.alive()) co_return;
    std::shared_ptr<PrinterService> service = self->container_->read(printerServiceProvider);
    // Prefers the queue that prints really go to, then the saved id, then the name; with none of
    // them there is nothing to look at.
    const QString queue =
        service->queueName().value_or(self->state().savedId.value_or(self->state().savedPrinterName.value_or(QString())));
    if (queue.isEmpty()) co_return;
    const PlatformPrinterService platform(self->container_->read(printerQueueClientProvider));
    const PlatformPrinterService::QueueLook look = co_await platform.inspectQueue(queue);
    if (!alive.alive() || !self->state().connectedOver(PrinterConnectionType::usb)) co_return;
    // Only absent counts as a miss. An answer that is neither absent nor present clears the count
    // too, but leaves queueProblem as it was.
    if (look.presence != UsbQueuePresence::absent) {
      self->usbMissCount_ = 0;
      // A queue that is there may still not print: its printer stopped or unreachable.
      if (look.presence == UsbQueuePresence::present) {
        const std::optional<QString> problem = printerQueueProblem(*look.queue);
        // Set only on a change, so a steady printer does not replace the status every 4 seconds.
        if (problem != self->state().queueProblem) {
          PrinterStatus next = self->state();
          next.queueProblem = problem;
          self->setState(next);
        }
      }
      co_return;
    }
    // Present at 0 s, absent at 4 s (count 1) and at 8 s (count 2) ends the session at 8 s; a good
    // look in between starts the count over.
    ++self->usbMissCount_;
    if (self->usbMissCount_ < kUsbMissesToUnplug) {
      AppLog::d(QStringLiteral("PrinterStatusNotifier: USB unplug suspected for \"%1\" (%2/2)")
                    .arg(queue)
                    .arg(self->usbMissCount_));
      co_return;
    }
    AppLog::w(QStringLiteral("PrinterStatusNotifier: USB printer unplugged — session ended; will auto-reconnect when "
                             "plugged in if enabled."));
    self->usbMissCount_ = 0;
    // Dropped before the wait, so the timer starts no new probe while the service disconnects. The
    // saved keys are untouched, which lets the auto-connect timer bring the printer back.
    self->usbHealth_ = {};
    co_await service->disconnectUsbPrinter();
    if (alive.alive()) self->setState(PrinterStatus{});
  } catch (...) {
    AppLog::d(QStringLiteral("PrinterStatusNotifier: USB health probe skipped: ") + errorText(std::current_exception()));
  }
}

Task<void> PrinterStatusNotifier::ensureUsbSessionActive() {
  if (container_ == nullptr) return []() -> Task<void> { co_return; }();
  return restoreSession(this, lifetime_.watch());
}

// The watch is unnamed because nothing of self is used after the wait, only the local name.
Task<void> PrinterStatusNotifier::restoreSession(PrinterStatusNotifier* self, LifetimeWatch) {
  try {
    if (!self->state().connectedOver(PrinterConnectionType::usb)) co_return;
    std::shared_ptr<PrinterService> service = self->container_->read(printerServiceProvider);
    if (service->queueName()) co_return;
    const QString name = self->state().savedPrinterName.value_or(self->state().savedId.value_or(QString()));
    // An empty string must not get through: connectUsbPrinter would store it as the queue.
    if (name.isEmpty()) co_return;
    if (co_await service->connectUsbPrinter(name)) {
      AppLog::d(QStringLiteral("PrinterStatusNotifier: restored USB print session for \"%1\"").arg(name));
    }
  } catch (...) {
    AppLog::w(QStringLiteral("PrinterStatusNotifier: USB session restore failed"), std::current_exception());
  }
}

void PrinterStatusNotifier::startBluetoothProbe() {
  bluetoothHealth_ = {};
  spawn(bluetoothProbe(this, lifetime_.watch()));
  bluetoothHealth_ = clock_->periodic(kHealthInterval, [this] {
    if (state().connectedOver(PrinterConnectionType::bluetooth)) spawn(bluetoothProbe(this, lifetime_.watch()));
  });
}

// markBluetoothDisconnected touches only this notifier; the two providers have to be cleared here,
// or they would go on naming a lost device.
void PrinterStatusNotifier::dropBluetoothDevice() {
  markBluetoothDisconnected();
  container_->notifier(connectedDeviceProvider)->set(std::nullopt);
  container_->notifier(connectionStateProvider)->set(BleConnectionState::disconnected);
}

Task<void> PrinterStatusNotifier::bluetoothProbe(PrinterStatusNotifier* self, LifetimeWatch alive) {
  try {
    if (!self->state().connectedOver(PrinterConnectionType::bluetooth)) co_return;
    const std::optional<BleDevice> device =
        self->state().device ? self->state().device : self->container_->read(connectedDeviceProvider);
    if (!device) {
      self->dropBluetoothDevice();
      co_return;
    }
    std::shared_ptr<BleTransport> transport = self->container_->read(bleTransportProvider);
    // A device in the transport's list counts as connected without further questions: the
    // providers get the fresh entry and the slower wait below is skipped.
    for (const BleDevice& connected : transport->connectedDevices()) {
      if (connected.remoteId != device->remoteId) continue;
      self->container_->notifier(connectedDeviceProvider)->set(connected);
      self->container_->notifier(connectionStateProvider)->set(BleConnectionState::connected);
      co_return;
    }
    const std::optional<BleConnectionState> state =
        co_await firstConnectionState(transport, *device, self->clock_, kBluetoothAnswer);
    if (!alive.alive()) co_return;
    // Silence is no proof of a lost link: the exception goes to the catch, the probe counts as
    // skipped and the connection stays. An answer has to say something other than connected to
    // drop the device.
    if (!state) throw std::runtime_error("no connection state within 2 seconds");
    if (*state == BleConnectionState::connected) co_return;
    AppLog::w(QStringLiteral("PrinterStatusNotifier: Bluetooth printer offline, disconnecting status"));
    self->dropBluetoothDevice();
  } catch (...) {
    AppLog::d(QStringLiteral("PrinterStatusNotifier: Bluetooth health probe skipped: ") +
              errorText(std::current_exception()));
  }
}

void PrinterStatusNotifier::markBluetoothDisconnected() {
  bluetoothHealth_ = {};
  // A USB status must survive a Bluetooth loss, so the reset happens only for a Bluetooth type or
  // a held device.
  if (state().connectionType == PrinterConnectionType::bluetooth || state().device) setState(PrinterStatus{});
}

Task<void> PrinterStatusNotifier::disconnect() {
  if (container_ == nullptr) {
    setState(PrinterStatus{});
    return []() -> Task<void> { co_return; }();
  }
  return disconnectOn(this, lifetime_.watch());
}

Task<void> PrinterStatusNotifier::disconnectOn(PrinterStatusNotifier* self, LifetimeWatch alive) {
  // The timers go first, so that they start no probe and clear no text during the waits below.
  self->activityClear_ = {};
  self->usbHealth_ = {};
  self->bluetoothHealth_ = {};
  const PrinterStatus current = self->state();
  // A saved Bluetooth printer that was not found has no device: both branches are passed over and
  // only the status is reset.
  if (current.connectionType == PrinterConnectionType::bluetooth && current.device) {
    try {
      co_await self->container_->read(bluetoothManagerProvider)->disconnectDevice(true);
    } catch (...) {
      AppLog::w(QStringLiteral("Bluetooth disconnect on printer bar close"), std::current_exception());
    }
  } else if (current.connectionType == PrinterConnectionType::usb) {
    try {
      co_await self->container_->read(printerServiceProvider)->disconnectUsbPrinter();
    } catch (...) {
      AppLog::w(QStringLiteral("USB disconnect on printer bar close"), std::current_exception());
    }
  }
  // Reached after a failed disconnect too: the error is logged and the status is cleared all the
  // same.
  if (alive.alive()) self->setState(PrinterStatus{});
}

void PrinterStatusNotifier::beginJob(QString label) {
  // Drops the clearing left by the job before: one that ended 3 seconds ago would otherwise wipe
  // the new label 1 second from now.
  activityClear_ = {};
  setState(state().withActivity(true, std::move(label)));
}

void PrinterStatusNotifier::endJob(JobEnd end) {
  const QString text = end == JobEnd::printed         ? QStringLiteral("Print complete")
                       : end == JobEnd::failed        ? QStringLiteral("Print failed")
                       : end == JobEnd::notConfirmed  ? QStringLiteral("Print not confirmed")
                                                      : QStringLiteral("Waiting for the printer");
  setState(state().withActivity(false, text));
  // Without a clock the closing text stays; with one it is removed after 4 seconds if a printer is
  // still connected.
  if (!clock_) return;
  activityClear_ = clock_->singleShot(kActivityClear, [this] {
    if (state().connected) setState(state().withActivity(false, std::nullopt));
  });
}

const StateNotifierProvider<PrinterStatusNotifier> printerStatusProvider{
    "printerStatusProvider", [](Ref& ref) { return std::make_shared<PrinterStatusNotifier>(ref.container()); }};

}  // namespace morvado
