// Bytes onto a Bluetooth LE thermal printer: finds the printer's writable
// characteristic once per device and keeps it for the whole run, then writes a
// job in small chunks, each awaited before the next, with retries of the
// errors a busy Windows stack gives. One per run (bluetoothPrinterProvider).
//
//   co_await container.read(bluetoothPrinterProvider)->sendRawBytes(device, kCashDrawerKickBytes);
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/providers/core_providers.h"
#include "core/utils/completer.h"
#include "features/hardware/data/ble_transport.h"
#include "features/hardware/data/receipt_categories.h"
#include "features/hardware/data/receipt_format_settings.h"
#include "features/settings/data/shop_profile.h"

#include <optional>
#include <vector>

namespace morvado {

// 20 bytes for a job of up to 8000 bytes, 64 for a longer one (rasters).
int bleChunkSize(qsizetype byteCount);

class BluetoothPrinter : public std::enable_shared_from_this<BluetoothPrinter> {
 public:
  BluetoothPrinter(std::shared_ptr<BleTransport> transport, std::shared_ptr<Clock> clock,
                   std::shared_ptr<Preferences> preferences)
      : transport_(std::move(transport)), clock_(std::move(clock)), preferences_(std::move(preferences)) {}

  // Fails with "Printer is offline. Please reconnect and try again." when the device is not connected within 2 s.
  Task<void> printBill(BleDevice device, Bill bill, std::vector<BillItem> items, ShopProfile profile,
                       CategoryNameByItemId categoryNameByItemId, std::optional<QString> currencySymbol,
                       ReceiptFormatSettings format, QStringList footerLines);
  // Without a readiness check.
  Task<void> sendRawBytes(BleDevice device, QByteArray bytes);
  // Finds the characteristic right after a connect; never throws.
  Task<void> prewarmForPrint(BleDevice device);
  // Forgets the characteristic, its device and a discovery under way.
  void clearCharacteristicCache();

 private:
  using Self = std::shared_ptr<BluetoothPrinter>;
  static Task<void> printBillOn(Self self, BleDevice device, Bill bill, std::vector<BillItem> items,
                                ShopProfile profile, CategoryNameByItemId categoryNameByItemId,
                                std::optional<QString> currencySymbol, ReceiptFormatSettings format,
                                QStringList footerLines);
  static Task<bool> isDeviceReadyForPrint(Self self, BleDevice device);
  static Task<void> sendBytesToDevice(Self self, BleDevice device, QByteArray bytes);
  static Task<void> transferBytes(Self self, BleDevice device, BleCharacteristic characteristic, QByteArray bytes,
                                  int chunkSize, bool writeWithoutResponse);
  static Task<BleCharacteristic> writeChunk(Self self, BleDevice device, BleCharacteristic characteristic,
                                            QByteArray chunk, bool writeWithoutResponse);
  static Task<void> ensureCharacteristicReady(Self self, BleDevice device);
  static Task<void> discoverAndCache(Self self, BleDevice device, Completer<void> done);
  static Task<BleCharacteristic> resolveWritableCharacteristic(Self self, BleDevice device);
  static Task<void> prewarm(Self self, BleDevice device);

  std::shared_ptr<BleTransport> transport_;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<Preferences> preferences_;
  std::optional<BleCharacteristic> characteristic_;
  QString characteristicDeviceId_;
  bool writeWithoutResponse_ = false;
  std::optional<Completer<void>> pendingDiscovery_;
  QString pendingDeviceId_;
};

extern const Provider<std::shared_ptr<BluetoothPrinter>> bluetoothPrinterProvider;

}  // namespace morvado
