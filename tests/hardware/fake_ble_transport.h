// A Bluetooth LE client the test drives: the devices it holds connected, their
// connection states, the services a discovery finds, and every write with the
// fake clock's time, so chunk sizes and pauses can be read off the record.
#pragma once

#include "core/utils/completer.h"
#include "features/hardware/data/ble_transport.h"

#include <QDateTime>

#include <deque>
#include <map>
#include <optional>
#include <stdexcept>

namespace morvado::testing {

// The receipt printer the tests pair with.
inline const BleDevice kPrinter{"AA:BB:CC:DD:EE:FF", "RPP02N"};

// One write that went through, since a write that throws leaves no entry. The difference between
// two entries' atMillis is the pause between their chunks on the fake clock.
struct RecordedWrite {
  QString characteristic;
  QByteArray bytes;
  bool withoutResponse = false;
  qint64 atMillis = 0;
};

class FakeBleTransport final : public BleTransport {
 public:
  explicit FakeBleTransport(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}

  Task<bool> isSupported() override { co_return supported; }
  // A listener first gets the state `adapter` had when this method was called, not when listening
  // began, then whatever is published on adapterChanges. Assigning `adapter` alone reaches no
  // stream that is already open.
  Stream<BleAdapterState> adapterStates() override {
    BleAdapterState current = adapter;
    Broadcaster<BleAdapterState> changes = adapterChanges;
    return Stream<BleAdapterState>([current, changes](auto onData, auto onError) {
      onData(current);
      return changes.listen(onData, onError);
    });
  }

  Task<void> startScan() override {
    ++scansStarted;
    scanning = true;
    co_return;
  }
  Task<void> stopScan() override {
    scanning = false;
    co_return;
  }
  Stream<std::vector<BleScanResult>> scanResults() override { return results.stream(); }
  Stream<BleAdvertisement> advertisements() override { return adverts.stream(); }

  std::vector<BleDevice> connectedDevices() override { return connected; }
  // The attempt is counted before it can fail, so `connects` includes the failed ones. Success
  // only adds the device to `connected`; no connection state is published, and a test that needs
  // one calls setState.
  Task<void> connect(BleDevice device, std::chrono::milliseconds) override {
    ++connects;
    if (connectFails) throw std::runtime_error("Connection timed out");
    connected.push_back(device);
    co_return;
  }
  // Removes every equal entry, so a device connected twice is gone after one call, and one not in
  // the list is no error.
  Task<void> disconnect(BleDevice device) override {
    std::erase(connected, device);
    co_return;
  }
  // A device whose state was never set sends nothing on listening; its first event comes from
  // setState. Looking up stateChanges with [] creates the broadcaster if needed, so a stream may
  // be asked for before the first state.
  Stream<BleConnectionState> connectionStates(BleDevice device) override {
    std::optional<BleConnectionState> current;
    if (auto known = states.find(device.remoteId); known != states.end()) current = known->second;
    Broadcaster<BleConnectionState> changes = stateChanges[device.remoteId];
    return Stream<BleConnectionState>([current, changes](auto onData, auto onError) {
      if (current) onData(*current);
      return changes.listen(onData, onError);
    });
  }
  // The state is stored before it is published, so a listener that asks for a new stream while
  // handling the event already gets the new state first.
  void setState(const QString& remoteId, BleConnectionState state) {
    states[remoteId] = state;
    stateChanges[remoteId].publish(state);
  }

  // Counted before the wait, so a test can see that a discovery has begun while it is held.
  // `services` is read after the wait, so what the test sets meanwhile is what the discovery
  // finds.
  Task<std::vector<BleService>> discoverServices(BleDevice) override {
    ++discoveries;
    if (holdDiscovery) {
      Task<void> held = holdDiscovery->task();
      co_await std::move(held);
    }
    co_return services;
  }

  // Each queued error fails one write, the oldest first: with two queued, the first two writes
  // throw and the third is recorded.
  Task<void> write(BleDevice, BleCharacteristic characteristic, QByteArray bytes, bool withoutResponse) override {
    if (!writeErrors.empty()) {
      const std::string error = writeErrors.front();
      writeErrors.pop_front();
      throw std::runtime_error(error);
    }
    writes.push_back({characteristic.uuid, std::move(bytes), withoutResponse, clock_->nowMillis()});
    co_return;
  }

  QString rememberedPlatformName(const QString& remoteId) const override {
    auto found = platformNames.find(remoteId);
    return found != platformNames.end() ? found->second : QString();
  }
  QString rememberedAdvertisedName(const QString& remoteId) const override {
    auto found = advertisedNames.find(remoteId);
    return found != advertisedNames.end() ? found->second : QString();
  }

  bool supported = true;
  BleAdapterState adapter = BleAdapterState::on;
  Broadcaster<BleAdapterState> adapterChanges;
  bool scanning = false;
  int scansStarted = 0;
  Broadcaster<std::vector<BleScanResult>> results;
  Broadcaster<BleAdvertisement> adverts;
  std::vector<BleDevice> connected;
  bool connectFails = false;
  int connects = 0;
  std::map<QString, BleConnectionState> states;
  std::map<QString, Broadcaster<BleConnectionState>> stateChanges;
  std::vector<BleService> services;
  // Stays set after a discovery has waited on it, so later discoveries use the same completer
  // until the test resets it.
  std::optional<Completer<void>> holdDiscovery;
  int discoveries = 0;
  std::deque<std::string> writeErrors;
  std::vector<RecordedWrite> writes;
  std::map<QString, QString> platformNames;
  std::map<QString, QString> advertisedNames;

 private:
  std::shared_ptr<Clock> clock_;
};

}  // namespace morvado::testing
