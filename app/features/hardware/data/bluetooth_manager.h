// Finds, connects, watches and reconnects Bluetooth LE printers, and publishes
// what the screens need through the providers of bluetooth_state_providers.h.
// It tells the printer status when a printer is connected or lost, keeps the
// last device in `saved_bluetooth_device`, and names every device readably.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/lifetime.h"
#include "features/hardware/data/ble_display_names.h"
#include "features/hardware/data/bluetooth_state_providers.h"

#include <optional>

namespace morvado {

class BluetoothManager {
 public:
  explicit BluetoothManager(ProviderContainer& container);
  ~BluetoothManager();
  BluetoothManager(const BluetoothManager&) = delete;
  BluetoothManager& operator=(const BluetoothManager&) = delete;

  Task<void> startScan(bool forUi = false);
  Task<void> stopScan();
  // Fails with the client's error.
  Task<void> connectToDevice(BleDevice device);
  Task<void> disconnectDevice(bool userInitiated = true);
  Task<void> autoReconnect();
  Task<std::optional<QString>> getSavedDeviceId();
  // One write with response to the first characteristic that takes one.
  Task<void> sendData(BleDevice device, QByteArray bytes);
  Task<bool> isBluetoothOn();
  Task<bool> isBluetoothAvailable();
  void initAdapterStateMonitoring();

  QString displayNameForDevice(const BleDevice& device) const;
  QString displayNameForScanResult(const BleScanResult& result) const;

 private:
  static Task<void> startScanOn(BluetoothManager* self, LifetimeWatch alive, bool forUi);
  static Task<void> connectOn(BluetoothManager* self, LifetimeWatch alive, BleDevice device);
  static Task<void> autoReconnectOn(BluetoothManager* self, LifetimeWatch alive);
  static Task<void> disconnectOn(BluetoothManager* self, LifetimeWatch alive, bool userInitiated);
  static Task<void> reconnectLater(BluetoothManager* self, LifetimeWatch alive);

  void finishScreenScan();
  void stopScanNow();
  void onScanResults(const std::vector<BleScanResult>& results);
  void listenWindowsNames();
  void watchConnectionState(const BleDevice& device, bool fromAutoReconnect);
  void markLinkLost();
  void scheduleReconnect();
  void clearCharacteristicCache();

  ProviderContainer& container_;
  std::shared_ptr<BleTransport> transport_;
  std::shared_ptr<Clock> clock_;
  Subscription scanResults_;
  Subscription connectionState_;
  Subscription adapterState_;
  Subscription advertisements_;
  Subscription reconnectTimer_;
  std::vector<Subscription> scanStops_;
  bool userDisconnected_ = false;
  bool forUi_ = false;
  std::vector<BleScanResult> lastScanResults_;
  BleWindowsNames windowsNames_;
  Lifetime lifetime_;
};

extern const Provider<std::shared_ptr<BluetoothManager>> bluetoothManagerProvider;

}  // namespace morvado
