// The Bluetooth LE client on QtBluetooth: one discovery agent for scans, one
// central controller per device the register connects.
#include "features/hardware/data/ble_transport.h"

#include "core/utils/completer.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QPointer>

#include <map>
#include <stdexcept>

namespace morvado {

namespace {

// Discovering and Discovered are later stages of a live link, so they count as connected;
// otherwise a device would seem to drop while its services are read. A null controller, as for a
// device without a link, reads as disconnected.
BleConnectionState connectionStateOf(const QLowEnergyController* controller) {
  if (controller == nullptr) return BleConnectionState::disconnected;
  switch (controller->state()) {
    case QLowEnergyController::ConnectingState: return BleConnectionState::connecting;
    case QLowEnergyController::ConnectedState:
    case QLowEnergyController::DiscoveringState:
    case QLowEnergyController::DiscoveredState: return BleConnectionState::connected;
    case QLowEnergyController::ClosingState: return BleConnectionState::disconnecting;
    default: return BleConnectionState::disconnected;
  }
}

// Validity is tested first because the host mode of an invalid adapter means nothing. Every mode
// except HostPoweredOff counts as on.
BleAdapterState adapterStateOf(const QBluetoothLocalDevice& adapter) {
  if (!adapter.isValid()) return BleAdapterState::unavailable;
  return adapter.hostMode() == QBluetoothLocalDevice::HostPoweredOff ? BleAdapterState::off : BleAdapterState::on;
}

std::runtime_error bleFailure(const QString& text) { return std::runtime_error(text.toStdString()); }

// The calls build on each other: a scan fills infos_, connect() needs that entry to create a
// controller, discoverServices() fills the link's services, and write() searches those. Waits for
// a Qt signal share one pattern: a Completer is settled by slots bound to a watcher object, and
// deleting the watcher removes these slots once the wait is over.
class QtBleTransport final : public BleTransport {
 public:
  explicit QtBleTransport(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}
  // Service objects and watchers are children of their controller, directly or through a service,
  // so deleting the controller deletes them too.
  ~QtBleTransport() override {
    for (auto& [id, link] : links_) delete link.controller;
    delete agent_;
  }

  Task<bool> isSupported() override { co_return !QBluetoothLocalDevice::allDevices().isEmpty(); }

  Stream<BleAdapterState> adapterStates() override {
    return Stream<BleAdapterState>([](Stream<BleAdapterState>::OnData onData, Stream<BleAdapterState>::OnError) {
      auto* adapter = new QBluetoothLocalDevice();
      onData(adapterStateOf(*adapter));
      QObject::connect(adapter, &QBluetoothLocalDevice::hostModeStateChanged, adapter,
                       [adapter, onData](QBluetoothLocalDevice::HostMode) { onData(adapterStateOf(*adapter)); });
      // The adapter object lives as long as the subscription. deleteLater() lets a listener cancel
      // from inside onData, while the adapter is still emitting.
      return Subscription([adapter] { adapter->deleteLater(); });
    });
  }

  Task<void> startScan() override {
    // The agent is created on the first scan and reused, so its signals are connected once and a
    // later scan does not report each device twice.
    if (agent_ == nullptr) {
      agent_ = new QBluetoothDeviceDiscoveryAgent();
      // Zero means no time limit: the scan runs until stopScan().
      agent_->setLowEnergyDiscoveryTimeout(0);
      QObject::connect(agent_, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, agent_,
                       [this](const QBluetoothDeviceInfo& info) { seen(info); });
      QObject::connect(agent_, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, agent_,
                       [this](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields) { seen(info); });
    }
    // Only the published list starts afresh. infos_ is kept, so a device found by an earlier scan
    // can still be connected.
    scanList_.clear();
    agent_->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    if (agent_->error() != QBluetoothDeviceDiscoveryAgent::NoError) throw bleFailure(agent_->errorString());
    co_return;
  }

  Task<void> stopScan() override {
    if (agent_ != nullptr && agent_->isActive()) agent_->stop();
    co_return;
  }

  Stream<std::vector<BleScanResult>> scanResults() override {
    return results_.stream();
  }

  Stream<BleAdvertisement> advertisements() override {
    return advertisements_.stream();
  }

  std::vector<BleDevice> connectedDevices() override {
    std::vector<BleDevice> devices;
    for (const auto& [id, link] : links_) {
      if (connectionStateOf(link.controller) == BleConnectionState::connected) devices.push_back(link.device);
    }
    return devices;
  }

  Task<void> connect(BleDevice device, std::chrono::milliseconds timeLimit) override {
    // Qt creates the controller from the full QBluetoothDeviceInfo, so a remembered id alone is
    // not enough: a scan by this object must have seen the device first.
    auto known = infos_.find(device.remoteId);
    if (known == infos_.end()) throw bleFailure(QStringLiteral("The device has not been found by a scan"));
    Link& link = links_[device.remoteId];
    link.device = device;
    // The controller stays in links_ after a disconnect and serves the next connect, so
    // stateChanged is hooked up just once per device.
    if (link.controller == nullptr) {
      link.controller = QLowEnergyController::createCentral(known->second);
      QObject::connect(link.controller, &QLowEnergyController::stateChanged, link.controller,
                       [this, id = device.remoteId](QLowEnergyController::ControllerState) { publishState(id); });
    }
    if (connectionStateOf(link.controller) == BleConnectionState::connected) co_return;
    Completer<void> done;
    Task<void> connected = done.task();
    QPointer<QLowEnergyController> controller = link.controller;
    // As a child of the controller the watcher dies with it, and its destroyed signal then ends
    // the wait with an error instead of leaving the caller suspended.
    auto* watcher = new QObject(controller);
    QObject::connect(controller, &QLowEnergyController::connected, watcher, [done] { done.complete(); });
    QObject::connect(controller, &QLowEnergyController::errorOccurred, watcher,
                     [done, controller](QLowEnergyController::Error) { done.fail(std::make_exception_ptr(bleFailure(controller->errorString()))); });
    // The attempt is called off before the wait fails, so the link does not come up after the
    // caller was told of the timeout. The QPointer is null if the controller has gone by then.
    Subscription limit = clock_->singleShot(timeLimit, [done, controller] {
      if (controller) controller->disconnectFromDevice();
      done.fail(std::make_exception_ptr(bleFailure(QStringLiteral("Connection timed out"))));
    });
    QObject::connect(watcher, &QObject::destroyed, [done] { done.fail(std::make_exception_ptr(bleFailure(QStringLiteral("The device went away")))); });
    controller->connectToDevice();
    co_await std::move(connected);
    delete watcher;
  }

  // Returns without waiting for the link to close; the change arrives through connectionStates().
  // A device without a link is ignored.
  Task<void> disconnect(BleDevice device) override {
    auto link = links_.find(device.remoteId);
    if (link != links_.end() && link->second.controller != nullptr) link->second.controller->disconnectFromDevice();
    co_return;
  }

  // A listener gets the present state at once, then each change. Listening before the first
  // connect() works: the state reads disconnected, and states_[id] creates the broadcaster that
  // publishState() uses later.
  Stream<BleConnectionState> connectionStates(BleDevice device) override {
    return Stream<BleConnectionState>([this, id = device.remoteId](auto onData, auto) {
      auto link = links_.find(id);
      onData(connectionStateOf(link != links_.end() ? link->second.controller : nullptr));
      return states_[id].listen(onData);
    });
  }

  Task<std::vector<BleService>> discoverServices(BleDevice device) override {
    auto found = links_.find(device.remoteId);
    if (found == links_.end() || found->second.controller == nullptr) throw bleFailure(QStringLiteral("not connected"));
    QPointer<QLowEnergyController> controller = found->second.controller;
    // In DiscoveredState the service list is already there, and waiting for another
    // discoveryFinished is skipped.
    if (controller->state() != QLowEnergyController::DiscoveredState) {
      Completer<void> done;
      Task<void> discovered = done.task();
      auto* watcher = new QObject(controller);
      QObject::connect(controller, &QLowEnergyController::discoveryFinished, watcher, [done] { done.complete(); });
      QObject::connect(controller, &QLowEnergyController::disconnected, watcher,
                       [done] { done.fail(std::make_exception_ptr(bleFailure(QStringLiteral("not connected")))); });
      QObject::connect(watcher, &QObject::destroyed, [done] { done.fail(std::make_exception_ptr(bleFailure(QStringLiteral("disposed")))); });
      controller->discoverServices();
      co_await std::move(discovered);
      delete watcher;
    }
    std::vector<BleService> services;
    // This reference stays valid across the co_awaits below, since a std::map does not move its
    // entries and links_ entries are not erased.
    std::map<QString, QLowEnergyService*>& objects = links_[device.remoteId].services;
    for (const QBluetoothUuid& uuid : controller->services()) {
      // One object per service uuid is kept for later calls, and write() works on the same
      // objects. A null from createServiceObject() stays in the map, which is why write() checks
      // for it.
      QLowEnergyService*& service = objects[uuid.toString(QUuid::WithoutBraces)];
      if (service == nullptr) service = controller->createServiceObject(uuid, controller);
      if (service == nullptr) continue;
      // RemoteService means the characteristics have not been read yet; in other states the wait
      // is skipped.
      if (service->state() == QLowEnergyService::RemoteService) {
        Completer<void> done;
        Task<void> detailed = done.task();
        auto* watcher = new QObject(service);
        QObject::connect(service, &QLowEnergyService::stateChanged, watcher, [done](QLowEnergyService::ServiceState state) {
          if (state == QLowEnergyService::RemoteServiceDiscovered) done.complete();
        });
        // An error completes the wait rather than failing it, so one unreadable service does not
        // end the whole discovery. It is listed with whatever characteristics it has, possibly
        // none.
        QObject::connect(service, &QLowEnergyService::errorOccurred, watcher,
                         [done](QLowEnergyService::ServiceError) { done.complete(); });
        QObject::connect(watcher, &QObject::destroyed, [done] { done.complete(); });
        service->discoverDetails();
        co_await std::move(detailed);
        delete watcher;
      }
      BleService entry{uuid.toString(QUuid::WithoutBraces), {}};
      for (const QLowEnergyCharacteristic& characteristic : service->characteristics()) {
        entry.characteristics.push_back({characteristic.uuid().toString(QUuid::WithoutBraces),
                                         characteristic.properties().testFlag(QLowEnergyCharacteristic::Write),
                                         characteristic.properties().testFlag(QLowEnergyCharacteristic::WriteNoResponse)});
      }
      services.push_back(std::move(entry));
    }
    co_return services;
  }

  Task<void> write(BleDevice device, BleCharacteristic characteristic, QByteArray bytes, bool withoutResponse) override {
    auto found = links_.find(device.remoteId);
    if (found == links_.end()) throw bleFailure(QStringLiteral("not connected"));
    // Needs an earlier discoverServices(); without one the map is empty and the call ends in the
    // error at the bottom. The first service, in uuid order, that has the characteristic takes the
    // write.
    for (const auto& [uuid, service] : found->second.services) {
      if (service == nullptr) continue;
      const QLowEnergyCharacteristic target = service->characteristic(QBluetoothUuid(characteristic.uuid));
      if (!target.isValid()) continue;
      // Without a response there is no confirmation to await, so the call returns once Qt has the
      // bytes.
      if (withoutResponse) {
        service->writeCharacteristic(target, bytes, QLowEnergyService::WriteWithoutResponse);
        co_return;
      }
      Completer<void> done;
      Task<void> written = done.task();
      auto* watcher = new QObject(service);
      QObject::connect(service, &QLowEnergyService::characteristicWritten, watcher,
                       [done](const QLowEnergyCharacteristic&, const QByteArray&) { done.complete(); });
      QObject::connect(service, &QLowEnergyService::errorOccurred, watcher, [done](QLowEnergyService::ServiceError) {
        done.fail(std::make_exception_ptr(bleFailure(QStringLiteral("The write was refused"))));
      });
      QObject::connect(watcher, &QObject::destroyed, [done] { done.fail(std::make_exception_ptr(bleFailure(QStringLiteral("disposed")))); });
      service->writeCharacteristic(target, bytes, QLowEnergyService::WriteWithResponse);
      co_await std::move(written);
      delete watcher;
      co_return;
    }
    throw bleFailure(QStringLiteral("The characteristic is not there: not connected"));
  }

  // Gives the name from the latest sighting, or an empty string for a device not seen since this
  // object was made.
  QString rememberedPlatformName(const QString& remoteId) const override {
    auto found = infos_.find(remoteId);
    return found != infos_.end() ? found->second.name() : QString();
  }

  // QBluetoothDeviceInfo carries a single name, so both lookups give the same answer.
  QString rememberedAdvertisedName(const QString& remoteId) const override { return rememberedPlatformName(remoteId); }

 private:
  // The controller is owned here and deleted by the destructor; the service pointers belong to the
  // controller.
  struct Link {
    BleDevice device;
    QLowEnergyController* controller = nullptr;
    std::map<QString, QLowEnergyService*> services;
  };

  void seen(const QBluetoothDeviceInfo& info) {
    // Drops devices that offer classic Bluetooth only; dual-mode ones pass.
    if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration)) return;
    // Some platforms hide the address and give a device uuid instead. The resulting id is the key
    // of infos_, links_ and states_.
    const QString id = info.address().isNull() ? info.deviceUuid().toString(QUuid::WithoutBraces) : info.address().toString();
    infos_[id] = info;
    const BleScanResult result{{id, info.name()}, info.name()};
    bool replaced = false;
    // A repeated sighting replaces its entry in place, so the order holds: after A, B and A again,
    // the list is still A, B, with A's newest name.
    for (BleScanResult& listed : scanList_) {
      if (listed.device.remoteId == id) {
        listed = result;
        replaced = true;
      }
    }
    if (!replaced) scanList_.push_back(result);
    results_.publish(scanList_);
    advertisements_.publish({id, info.name(), {}});
  }

  // Publishes the mapped state, so repeats occur: Connected, Discovering and Discovered send
  // connected three times.
  void publishState(const QString& id) {
    auto link = links_.find(id);
    if (link == links_.end()) return;
    states_[id].publish(connectionStateOf(link->second.controller));
  }

  std::shared_ptr<Clock> clock_;
  QBluetoothDeviceDiscoveryAgent* agent_ = nullptr;
  std::map<QString, QBluetoothDeviceInfo> infos_;
  std::map<QString, Link> links_;
  std::map<QString, Broadcaster<BleConnectionState>> states_;
  std::vector<BleScanResult> scanList_;
  Broadcaster<std::vector<BleScanResult>> results_;
  Broadcaster<BleAdvertisement> advertisements_;
};

}  // namespace

std::shared_ptr<BleTransport> makeQtBleTransport(std::shared_ptr<Clock> clock) {
  return std::make_shared<QtBleTransport>(std::move(clock));
}

}  // namespace morvado
