// The register's one receipt printer: how it is reached, whether it is
// connected and what it is doing, for the printer bar, the panels and every
// print routine. It restores the saved printer at start, brings a saved USB
// printer back when its queue appears (every 5 s), probes a connected printer
// every 4 s and drops it when it is gone, and shows a short activity text
// around each print job. Every timer is on the clock of clockProvider.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/state_notifier.h"
#include "core/utils/lifetime.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"
#include "features/hardware/data/ble_transport.h"
#include "features/hardware/data/print_job_follow.h"

#include <QString>

#include <memory>
#include <optional>
#include <type_traits>

namespace morvado {

class Clock;

enum class PrinterConnectionType { none, bluetooth, usb };

struct PrinterStatus {
  PrinterConnectionType connectionType = PrinterConnectionType::none;
  std::optional<QString> savedPrinterName;  // USB: the queue; Bluetooth: the device's display name
  bool connected = false;
  std::optional<QString> printActivity;
  bool printing = false;
  std::optional<BleDevice> device;  // the connected Bluetooth printer
  std::optional<QString> savedId;   // USB: the queue name
  // USB: what keeps the queue's printer from printing ("Printer stopped", "Printer not reachable"), from the probe.
  std::optional<QString> queueProblem;

  // Keeps the printer, sets the job fields.
  PrinterStatus withActivity(bool isPrinting, std::optional<QString> activity) const;
  bool connectedOver(PrinterConnectionType type) const { return connected && connectionType == type; }
  bool operator==(const PrinterStatus&) const = default;
};

inline const QString kPrintingReceiptLabel = QStringLiteral("Printing receipt…");

class PrinterStatusNotifier : public StateNotifier<PrinterStatus> {
 public:
  // Restores the saved printer and starts the USB auto-connect timer.
  explicit PrinterStatusNotifier(ProviderContainer& container);
  ~PrinterStatusNotifier() override;

  // Reconnects the print queue of a connected USB printer; never throws.
  virtual Task<void> ensureUsbSessionActive();
  // Connects the saved USB printer when nothing is connected and its queue is present; never throws.
  virtual Task<void> tryAutoConnectUsb(std::optional<QString> savedName = std::nullopt,
                                       std::optional<QString> savedId = std::nullopt);
  virtual Task<void> disconnect();

  void connectUSB(QString printerId, QString printerName);
  void connectBluetooth(BleDevice device, QString name);
  void markBluetoothDisconnected();

  // Shows `activeLabel`, then "Print complete", "Print failed", for a job the
  // printer has not taken yet (PrintJobWaiting) "Waiting for the printer", or
  // for one nothing confirms (PrintNotConfirmed) "Print not confirmed", for 4 s;
  // the job's error reaches the caller.
  template <class T>
  Task<T> trackPrintJob(Task<T> job, QString activeLabel = kPrintingReceiptLabel) {
    return track(this, lifetime_.watch(), std::move(job), std::move(activeLabel));
  }

 protected:
  // A stand-in of tests: no restore, no timers.
  PrinterStatusNotifier() : StateNotifier<PrinterStatus>(PrinterStatus{}) {}
  using StateNotifier<PrinterStatus>::setState;

 private:
  template <class T>
  static Task<T> track(PrinterStatusNotifier* self, LifetimeWatch alive, Task<T> job, QString label) {
    self->beginJob(std::move(label));
    if constexpr (std::is_void_v<T>) {
      try {
        co_await std::move(job);
      } catch (const PrintJobWaiting&) {
        if (alive.alive()) self->endJob(JobEnd::waiting);
        throw;
      } catch (const PrintNotConfirmed&) {
        if (alive.alive()) self->endJob(JobEnd::notConfirmed);
        throw;
      } catch (...) {
        if (alive.alive()) self->endJob(JobEnd::failed);
        throw;
      }
      if (alive.alive()) self->endJob(JobEnd::printed);
    } else {
      std::optional<T> result;
      try {
        result.emplace(co_await std::move(job));
      } catch (const PrintJobWaiting&) {
        if (alive.alive()) self->endJob(JobEnd::waiting);
        throw;
      } catch (const PrintNotConfirmed&) {
        if (alive.alive()) self->endJob(JobEnd::notConfirmed);
        throw;
      } catch (...) {
        if (alive.alive()) self->endJob(JobEnd::failed);
        throw;
      }
      if (alive.alive()) self->endJob(JobEnd::printed);
      co_return std::move(*result);
    }
  }

  static Task<void> restore(PrinterStatusNotifier* self, LifetimeWatch alive);
  static Task<void> autoConnect(PrinterStatusNotifier* self, LifetimeWatch alive, std::optional<QString> savedName,
                                std::optional<QString> savedId);
  static Task<void> restoreSession(PrinterStatusNotifier* self, LifetimeWatch alive);
  static Task<void> usbProbe(PrinterStatusNotifier* self, LifetimeWatch alive);
  static Task<void> bluetoothProbe(PrinterStatusNotifier* self, LifetimeWatch alive);
  static Task<void> disconnectOn(PrinterStatusNotifier* self, LifetimeWatch alive);

  enum class JobEnd { printed, failed, waiting, notConfirmed };
  void beginJob(QString label);
  void endJob(JobEnd end);
  void startUsbProbe();
  void startBluetoothProbe();
  void dropBluetoothDevice();

  ProviderContainer* container_ = nullptr;
  std::shared_ptr<Clock> clock_;
  Subscription activityClear_;
  Subscription usbHealth_;
  Subscription bluetoothHealth_;
  Subscription autoConnectTimer_;
  int usbMissCount_ = 0;
  Lifetime lifetime_;
};

extern const StateNotifierProvider<PrinterStatusNotifier> printerStatusProvider;

}  // namespace morvado
