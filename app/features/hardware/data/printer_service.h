// The door to the USB printer: it remembers which printer queue is the
// connected one and sends every USB job to it as one raw job, followed until
// the system says it printed (print_job_follow.h: a job still queued after the
// limit throws PrintJobWaiting and is not sent again). It builds the receipt
// in the mode the settings ask for and forgets the queue after a failed
// receipt, raw job or test print (the printer status's probe restores it while
// the queue is there); a failed kitchen ticket, or one still waiting, keeps it.
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/providers/core_providers.h"
#include "features/hardware/data/print_job_follow.h"
#include "features/hardware/data/printer_driver_installer.h"
#include "features/hardware/data/printer_queue_client.h"
#include "features/hardware/data/receipt_categories.h"
#include "features/hardware/data/receipt_format_settings.h"
#include "features/settings/data/shop_profile.h"

#include <optional>
#include <vector>

namespace morvado {

class PrinterService : public std::enable_shared_from_this<PrinterService> {
 public:
  PrinterService(std::shared_ptr<PrinterQueueClient> queues, std::shared_ptr<Preferences> preferences,
                 std::shared_ptr<Clock> clock)
      : queues_(std::move(queues)), preferences_(std::move(preferences)), clock_(std::move(clock)) {}

  const std::optional<QString>& queueName() const { return queueName_; }
  // How long a job is followed before it counts as waiting.
  void setJobFollowLimit(std::chrono::milliseconds limit) { jobFollowLimit_ = limit; }

  // False when `usb_printer_name` could not be written; the queue is set either way.
  Task<bool> connectUsbPrinter(QString name);
  Task<void> disconnectUsbPrinter();
  // Empty when the queues cannot be listed.
  Task<QStringList> getUsbPrinters();
  // The same queues with their printers' states (stopped, not accepting, off line); empty when they cannot be listed.
  Task<std::vector<PrinterQueueInfo>> getPrinterQueues();

  Task<void> printReceipt(Bill bill, CategoryNameByItemId categoryNameByItemId, ReceiptFormatSettings format,
                          std::vector<BillItem> items, QStringList footerLines, ShopProfile profile);
  Task<void> printRawBytes(QByteArray bytes);
  // Kitchen tickets: a failure leaves the receipt printer connected; one not printed in time is taken back
  // unless `waiting` leaves it queued.
  Task<void> printRawEscPos(QByteArray bytes, WaitingJob waiting = WaitingJob::takenBack);
  Task<void> printDemoReceipt();
  Task<QByteArray> getDemoReceiptBytes();

  Task<QStringList> getUsbPrinterPorts();
  Task<DriverInstallResult> installThermalPrinterDriver(QString portName, QString printerName);

 private:
  static Task<void> printReceiptOn(std::shared_ptr<PrinterService> self, Bill bill, CategoryNameByItemId categoryNameByItemId,
                                   ReceiptFormatSettings format, std::vector<BillItem> items, QStringList footerLines,
                                   ShopProfile profile);
  static Task<void> sendAndForgetOnFailure(std::shared_ptr<PrinterService> self, QString queue, QByteArray bytes, QString jobName,
                                           QString warning);
  static Task<void> printDemoOn(std::shared_ptr<PrinterService> self, QString queue);

  std::shared_ptr<PrinterQueueClient> queues_;
  std::shared_ptr<Preferences> preferences_;
  std::shared_ptr<Clock> clock_;
  std::optional<QString> queueName_;
  std::chrono::milliseconds jobFollowLimit_ = kPrintJobFollowLimit;
};

extern const Provider<std::shared_ptr<PrinterService>> printerServiceProvider;

}  // namespace morvado
