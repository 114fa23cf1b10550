/*
 * Turns a bill into printer bytes and writes them in small chunks to a Bluetooth LE printer.
 * Printing checks that the device answers, reads the print settings, builds the strict or raw
 * receipt and passes it to the sending path, which raw bytes enter directly. Sending needs a
 * writable characteristic, found once per device by service discovery, cached, and shared by
 * callers that ask at the same time. A transient write error clears that cache, and the chunk is
 * tried again after a new discovery. The static coroutines hold the printer by shared pointer, so
 * it lives until they end.
 */
#include "features/hardware/data/bluetooth_printer.h"

#include "core/logging/error_text.h"
#include "core/logging/app_log.h"
#include "core/utils/currency.h"
#include "features/hardware/data/ble_connection_wait.h"
#include "features/hardware/data/print_preferences.h"
#include "features/hardware/data/raw_receipt_text.h"
#include "features/hardware/data/strict_receipt_bytes.h"

#include <stdexcept>

namespace morvado {

namespace {

// Decides both chunk size and pacing: 8000 bytes go as 400 chunks of 20 without pauses, 8001 bytes
// as 126 chunks of 64 with a 2 ms pause after every twelfth and 40 ms at the end.
constexpr qsizetype kShortJobBytes = 8000;
constexpr int kChunksPerPause = 12;
constexpr std::chrono::milliseconds kChunkPause{2};
constexpr std::chrono::milliseconds kEndPause{40};
constexpr std::chrono::milliseconds kRetryStep{80};
constexpr std::chrono::milliseconds kReadyWait{2000};
constexpr int kWriteAttempts = 3;

// Judges by the error's text, in any case: "Device Not Connected" counts as transient, "Access
// denied" does not. Only errors that count are worth a retry in writeChunk().
bool isTransientWriteError(const QString& text) {
  const QString lower = text.toLower();
  for (const char* mark : {"closed", "disposed", "not connected", "parameter is incorrect", "parameter"}) {
    if (lower.contains(QLatin1String(mark))) return true;
  }
  return false;
}

}  // namespace

int bleChunkSize(qsizetype byteCount) { return byteCount <= kShortJobBytes ? 20 : 64; }

// Forgets a running discovery as well, so the next caller starts its own. Those already waiting
// still get their answer, since the running coroutine has its own handle on the completer.
void BluetoothPrinter::clearCharacteristicCache() {
  characteristic_.reset();
  characteristicDeviceId_.clear();
  pendingDiscovery_.reset();
  pendingDeviceId_.clear();
}

// shared_from_this() needs a printer that a shared pointer owns, as bluetoothPrinterProvider makes
// it.
Task<void> BluetoothPrinter::printBill(BleDevice device, Bill bill, std::vector<BillItem> items, ShopProfile profile,
                                       CategoryNameByItemId categoryNameByItemId,
                                       std::optional<QString> currencySymbol, ReceiptFormatSettings format,
                                       QStringList footerLines) {
  return printBillOn(shared_from_this(), std::move(device), std::move(bill), std::move(items), std::move(profile),
                     std::move(categoryNameByItemId), std::move(currencySymbol), std::move(format),
                     std::move(footerLines));
}

// Checks the printer before any formatting, so an offline one fails early. Every error is logged
// and thrown on to the caller.
Task<void> BluetoothPrinter::printBillOn(Self self, BleDevice device, Bill bill, std::vector<BillItem> items,
                                         ShopProfile profile, CategoryNameByItemId categoryNameByItemId,
                                         std::optional<QString> currencySymbol, ReceiptFormatSettings format,
                                         QStringList footerLines) {
  AppLog::d(QStringLiteral("Starting Bluetooth print..."));
  try {
    if (!co_await isDeviceReadyForPrint(self, device)) {
      throw std::runtime_error("Printer is offline. Please reconnect and try again.");
    }
    // The settings below are read straight from the store, so it has to be loaded by now.
    co_await self->preferences_->load();
    const Preferences& store = *self->preferences_;
    // Designated initialisers must follow the order in which RawReceiptJob declares its fields.
    RawReceiptJob job{
        .bill = std::move(bill),
        .items = std::move(items),
        .profile = std::move(profile),
        .autoCut = autoCutFromPrefs(store),
        .categoryNameByItemId = std::move(categoryNameByItemId),
        .currencySymbol = currencySymbol.value_or(
            currencySymbolFromSaved(store.getString(QString::fromLatin1(kSelectedCurrencyKey)))),
        .feedLines = endFeedLinesFromPrefs(store),
        .format = std::move(format),
        .paperWidthMm = paperWidthMmFromPrefs(store),
        .footerLines = std::move(footerLines),
        .symbolOnTotalOnly = store.getBool(QString::fromLatin1(kCurrencySymbolTotalOnlyKey)).value_or(false)};
    const bool strict = isStrictPrintMode(store);
    // Only the chosen branch runs, so the job is moved from once.
    QByteArray bytes = strict ? co_await buildStrictReceiptBytes(std::move(job), true)
                              : co_await buildRawReceiptBytes(std::move(job));
    AppLog::d(QStringLiteral("Formatted %1 bytes for printing").arg(bytes.size()));
    co_await sendBytesToDevice(self, device, std::move(bytes));
    AppLog::d(QStringLiteral("Bill printed successfully"));
  } catch (...) {
    AppLog::e(QStringLiteral("Error printing bill"), std::current_exception());
    throw;
  }
}

// A device in the transport's connected list is ready at once. Otherwise the first state reported
// within 2 seconds decides: connecting, no state at all and an error each mean not ready.
Task<bool> BluetoothPrinter::isDeviceReadyForPrint(Self self, BleDevice device) {
  for (const BleDevice& connected : self->transport_->connectedDevices()) {
    if (connected.remoteId == device.remoteId) co_return true;
  }
  try {
    const std::optional<BleConnectionState> state =
        co_await firstConnectionState(self->transport_, device, self->clock_, kReadyWait);
    co_return state == BleConnectionState::connected;
  } catch (...) {
    co_return false;
  }
}

// Goes without the readiness check of printBill(); a missing printer shows as an error from
// discovery or from the write.
Task<void> BluetoothPrinter::sendRawBytes(BleDevice device, QByteArray bytes) {
  return sendBytesToDevice(shared_from_this(), std::move(device), std::move(bytes));
}

Task<void> BluetoothPrinter::sendBytesToDevice(Self self, BleDevice device, QByteArray bytes) {
  const BleCharacteristic characteristic = co_await resolveWritableCharacteristic(self, device);
  const int chunkSize = bleChunkSize(bytes.size());
  AppLog::d(chunkSize == 20 ? QStringLiteral("Windows platform: forcing safe 20-byte chunk size")
                            : QStringLiteral("Windows BLE raster: 64B chunks (sequential WOR)"));
  // Read after the characteristic is resolved, because discovery sets this flag together with it.
  const bool withoutResponse = self->writeWithoutResponse_;
  // Rounds up for a last partial chunk: (8001 + 63) / 64 is 126, the last one holding a single
  // byte. Empty input gives 0 chunks and no write.
  const qsizetype chunks = (bytes.size() + chunkSize - 1) / chunkSize;
  AppLog::d(QStringLiteral("Sending %1 bytes in %2 chunks of %3 bytes...").arg(bytes.size()).arg(chunks).arg(chunkSize));
  co_await transferBytes(self, device, characteristic, std::move(bytes), chunkSize, withoutResponse);
  AppLog::d(QStringLiteral("Transfer complete — %1 chunks sent").arg(chunks));
}

Task<void> BluetoothPrinter::transferBytes(Self self, BleDevice device, BleCharacteristic characteristic,
                                           QByteArray bytes, int chunkSize, bool writeWithoutResponse) {
  AppLog::d(QStringLiteral("Windows BLE sequential write: %1 bytes, chunk=%2, wor=%3")
                .arg(bytes.size())
                .arg(chunkSize)
                .arg(QLatin1String(writeWithoutResponse ? "true" : "false")));
  const bool paced = bytes.size() > kShortJobBytes;
  int written = 0;
  for (qsizetype offset = 0; offset < bytes.size(); offset += chunkSize) {
    // Each chunk waits for the one before, which keeps the bytes in order. The characteristic is
    // taken back because a retry may have discovered a new one, which the remaining chunks then
    // use.
    characteristic = co_await writeChunk(self, device, characteristic, bytes.mid(offset, chunkSize),
                                         writeWithoutResponse);
    ++written;
    if (paced && written % kChunksPerPause == 0) co_await self->clock_->delay(kChunkPause);
  }
  if (paced) co_await self->clock_->delay(kEndPause);
}

// Tries a chunk up to three times, waiting 80 ms after the first failure and 160 ms after the
// second. Other errors, and the third failure, go to the caller, as does an error in the discovery
// between attempts.
Task<BleCharacteristic> BluetoothPrinter::writeChunk(Self self, BleDevice device, BleCharacteristic characteristic,
                                                     QByteArray chunk, bool writeWithoutResponse) {
  for (int attempt = 1;; ++attempt) {
    std::exception_ptr failure;
    try {
      co_await self->transport_->write(device, characteristic, chunk, writeWithoutResponse);
      co_return characteristic;
    } catch (...) {
      failure = std::current_exception();
    }
    // Handled outside the catch block, since co_await is not allowed inside a handler.
    const QString text = errorText(failure);
    if (!isTransientWriteError(text) || attempt == kWriteAttempts) std::rethrow_exception(failure);
    AppLog::w(QStringLiteral("Windows BLE write retry %1/3 after: %2").arg(attempt).arg(text));
    self->clearCharacteristicCache();
    co_await self->clock_->delay(kRetryStep * attempt);
    co_await ensureCharacteristicReady(self, device);
    characteristic = co_await resolveWritableCharacteristic(self, device);
  }
}

// Returns at once when the cache fits the device, joins a discovery already running for it, or
// starts one. A normal return does not prove that a characteristic was found;
// resolveWritableCharacteristic() checks that.
Task<void> BluetoothPrinter::ensureCharacteristicReady(Self self, BleDevice device) {
  if (self->characteristic_ && self->characteristicDeviceId_ == device.remoteId) co_return;
  if (self->pendingDiscovery_ && self->pendingDeviceId_ == device.remoteId) {
    Task<void> shared = self->pendingDiscovery_->task();
    co_await std::move(shared);
    co_return;
  }
  Completer<void> done;
  Task<void> mine = done.task();
  // Stored before the spawn: discoverAndCache() clears this slot when it ends, and a slot filled
  // afterwards could keep a finished discovery as pending.
  self->pendingDiscovery_ = done;
  self->pendingDeviceId_ = device.remoteId;
  spawn(discoverAndCache(self, device, std::move(done)));
  co_await std::move(mine);
}

// Caches the first characteristic that declares a kind of write, in service order. Only if there
// is none does one with a known uuid part serve, the last such match. Finding nothing is not an
// error here and leaves the cache as it was.
Task<void> BluetoothPrinter::discoverAndCache(Self self, BleDevice device, Completer<void> done) {
  AppLog::d(QStringLiteral("Discovering BLE services for %1...").arg(device.remoteId));
  std::exception_ptr failure;
  try {
    const std::vector<BleService> services = co_await self->transport_->discoverServices(device);
    std::optional<BleCharacteristic> chosen;
    std::optional<BleCharacteristic> fallback;
    for (const BleService& service : services) {
      for (const BleCharacteristic& characteristic : service.characteristics) {
        if (characteristic.write || characteristic.writeWithoutResponse) {
          chosen = characteristic;
          break;
        }
        const QString uuid = characteristic.uuid.toLower();
        if (uuid.contains(QStringLiteral("2af1")) || uuid.contains(QStringLiteral("bef8d6c9"))) fallback = characteristic;
      }
      if (chosen) break;
    }
    const bool isFallback = !chosen && fallback;
    if (!chosen) chosen = fallback;
    if (!chosen) {
      AppLog::d(QStringLiteral("No writable BLE characteristic found"));
    } else {
      self->characteristic_ = chosen;
      self->characteristicDeviceId_ = device.remoteId;
      // A fallback declares neither kind of write, so it is written without response.
      self->writeWithoutResponse_ = chosen->writeWithoutResponse || isFallback;
      AppLog::d(QStringLiteral("BLE char cached: %1 (wor=%2)").arg(chosen->uuid, QLatin1String(self->writeWithoutResponse_ ? "true" : "false")));
    }
  } catch (...) {
    failure = std::current_exception();
    AppLog::d(QStringLiteral("BLE service discovery error: ") + errorText(failure));
  }
  // The slot may by now belong to a discovery for another device, which must stay. It is cleared
  // before the waiters are answered, so one that tries again starts afresh and does not join this
  // finished run.
  if (self->pendingDeviceId_ == device.remoteId) {
    self->pendingDiscovery_.reset();
    self->pendingDeviceId_.clear();
  }
  if (failure) {
    done.fail(failure);
  } else {
    done.complete();
  }
}

Task<BleCharacteristic> BluetoothPrinter::resolveWritableCharacteristic(Self self, BleDevice device) {
  co_await ensureCharacteristicReady(self, device);
  // Catches a discovery that found nothing, and a cache that was filled for another device during
  // the wait.
  if (!self->characteristic_ || self->characteristicDeviceId_ != device.remoteId) {
    throw std::runtime_error("No writable characteristic found on BLE device");
  }
  co_return *self->characteristic_;
}

Task<void> BluetoothPrinter::prewarmForPrint(BleDevice device) { return prewarm(shared_from_this(), std::move(device)); }

// Fills the cache ahead of a print. A failure costs nothing but the head start, because printing
// runs the discovery again.
Task<void> BluetoothPrinter::prewarm(Self self, BleDevice device) {
  try {
    co_await ensureCharacteristicReady(self, device);
  } catch (...) {
    AppLog::d(QStringLiteral("Prewarm error (ignored): ") + errorText(std::current_exception()));
  }
}

// Built with make_shared, which the shared_from_this() calls rely on.
const Provider<std::shared_ptr<BluetoothPrinter>> bluetoothPrinterProvider{
    "bluetoothPrinterProvider", [](Ref& ref) {
      return std::make_shared<BluetoothPrinter>(ref.read(bleTransportProvider), ref.read(clockProvider),
                                                ref.read(preferencesProvider));
    }};

}  // namespace morvado
