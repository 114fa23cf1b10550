// The Bluetooth LE client as the printing code needs it: scanning, the devices
// the system holds connected, connecting, service discovery and writes. The
// register uses QtBluetooth (makeQtBleTransport); tests put a fake in
// bleTransportProvider.
#pragma once

#include "core/providers/core_providers.h"
#include "core/utils/stream.h"
#include "core/utils/task.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

namespace morvado {

struct BleDevice {
  QString remoteId;      // the client's identifier, the Bluetooth address on Windows and Linux
  QString platformName;  // the name the system gives it, may be empty

  bool operator==(const BleDevice&) const = default;
};

enum class BleConnectionState { disconnected, connecting, connected, disconnecting };
enum class BleAdapterState { unknown, unavailable, unauthorized, turningOn, on, turningOff, off };

struct BleCharacteristic {
  QString uuid;
  bool write = false;                 // write with response
  bool writeWithoutResponse = false;

  bool operator==(const BleCharacteristic&) const = default;
};

struct BleService {
  QString uuid;
  std::vector<BleCharacteristic> characteristics;
};

struct BleScanResult {
  BleDevice device;
  QString advertisedName;

  bool operator==(const BleScanResult&) const = default;
};

// One advertising-data structure: its type byte and data.
struct BleAdStructure {
  int type = 0;
  QByteArray data;
};

struct BleAdvertisement {
  QString address;
  QString localName;
  std::vector<BleAdStructure> structures;
};

class BleTransport {
 public:
  virtual ~BleTransport() = default;

  virtual Task<bool> isSupported() = 0;
  // The current adapter state first, then each change.
  virtual Stream<BleAdapterState> adapterStates() = 0;

  virtual Task<void> startScan() = 0;
  virtual Task<void> stopScan() = 0;
  // The whole list of the running scan each time it changes.
  virtual Stream<std::vector<BleScanResult>> scanResults() = 0;
  virtual Stream<BleAdvertisement> advertisements() = 0;

  virtual std::vector<BleDevice> connectedDevices() = 0;
  virtual Task<void> connect(BleDevice device, std::chrono::milliseconds timeLimit) = 0;
  virtual Task<void> disconnect(BleDevice device) = 0;
  // The device's current state at once, inside listen(), then each change.
  virtual Stream<BleConnectionState> connectionStates(BleDevice device) = 0;
  virtual Task<std::vector<BleService>> discoverServices(BleDevice device) = 0;
  virtual Task<void> write(BleDevice device, BleCharacteristic characteristic, QByteArray bytes,
                           bool withoutResponse) = 0;

  // Names the client remembers of devices it has seen; empty when none.
  virtual QString rememberedPlatformName(const QString& remoteId) const = 0;
  virtual QString rememberedAdvertisedName(const QString& remoteId) const = 0;
};

std::shared_ptr<BleTransport> makeQtBleTransport(std::shared_ptr<Clock> clock);

extern const Provider<std::shared_ptr<BleTransport>> bleTransportProvider;

}  // namespace morvado
