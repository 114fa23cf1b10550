/*
 * Sends receipts, raw bytes and test pages to one remembered queue. The public print methods are
 * ordinary functions that check queueName_ at the call and hand the work to coroutines; the static
 * ones hold the service by shared_ptr so that it outlives their waits. The jobs go out through
 * sendAndFollowJob, and what differs is the reaction to a failure: receipts, raw bytes and test
 * prints clear queueName_, while printRawEscPos leaves it alone. A job reported as waiting or not
 * confirmed does not clear it.
 */
#include "features/hardware/data/printer_service.h"

#include "core/logging/app_log.h"
#include "core/utils/currency.h"
#include "features/hardware/data/print_job_follow.h"
#include "features/hardware/data/print_preferences.h"
#include "features/hardware/data/printer_ports.h"
#include "features/hardware/data/raw_receipt_text.h"
#include "features/hardware/data/raw_test_page.h"
#include "features/hardware/data/strict_receipt_bytes.h"

#include <stdexcept>

namespace morvado {

namespace {

const QString kReceiptJobName = QStringLiteral("Morvado receipt");
const QString kRawJobName = QStringLiteral("Morvado");
// Used for the strict demo page in place of the saved number of feed lines.
constexpr int kDemoFeedLines = 5;

// A task that fails when awaited, so a refusal reaches the awaiter like any other failure.
Task<void> refusedPrint(const char* sentence) {
  // The bare pointer is kept as it is, so callers pass string literals, which last as long as the
  // program.
  throw std::runtime_error(sentence);
  co_return;
}

QString currencySymbolOf(const Preferences& store) {
  return currencySymbolFromSaved(store.getString(QString::fromLatin1(kSelectedCurrencyKey)));
}

bool symbolOnTotalOnly(const Preferences& store) {
  return store.getBool(QString::fromLatin1(kCurrencySymbolTotalOnlyKey)).value_or(false);
}

}  // namespace

Task<bool> PrinterService::connectUsbPrinter(QString name) {
  // Set before the first wait, so printing can start at once and a failed write does not undo the
  // connection.
  queueName_ = name;
  // The coroutine keeps its own reference, because the service could be gone by the time the write
  // returns; after the wait it touches no member.
  std::shared_ptr<Preferences> preferences = preferences_;
  const bool written = co_await preferences->setString(QStringLiteral("usb_printer_name"), name);
  if (!written) AppLog::w(QStringLiteral("Error connecting to USB printer"));
  co_return written;
}

Task<void> PrinterService::disconnectUsbPrinter() {
  // Forgets the queue in memory only; the saved usb_printer_name stays.
  queueName_.reset();
  co_return;
}

Task<QStringList> PrinterService::getUsbPrinters() {
  AppLog::d(QStringLiteral("Attempting to get available printers..."));
  std::shared_ptr<PrinterQueueClient> queues = queues_;
  try {
    QStringList names = co_await queues->listQueues();
    AppLog::d(QStringLiteral("Found %1 printers: %2").arg(names.size()).arg(names.join(QStringLiteral(", "))));
    co_return names;
  } catch (...) {
    AppLog::w(QStringLiteral("Error getting USB printers"), std::current_exception(), StackTrace::current());
  }
  co_return QStringList{};
}

Task<std::vector<PrinterQueueInfo>> PrinterService::getPrinterQueues() {
  std::shared_ptr<PrinterQueueClient> queues = queues_;
  try {
    co_return co_await queues->queueStates();
  } catch (...) {
    AppLog::w(QStringLiteral("Error getting USB printers"), std::current_exception(), StackTrace::current());
  }
  co_return std::vector<PrinterQueueInfo>{};
}

Task<void> PrinterService::printReceipt(Bill bill, CategoryNameByItemId categoryNameByItemId,
                                        ReceiptFormatSettings format, std::vector<BillItem> items,
                                        QStringList footerLines, ShopProfile profile) {
  // This is no coroutine, so a missing queue is noticed at the call. shared_from_this() below
  // requires that a shared_ptr owns the service.
  if (!queueName_) return refusedPrint("No printer connected");
  return printReceiptOn(shared_from_this(), std::move(bill), std::move(categoryNameByItemId), std::move(format),
                        std::move(items), std::move(footerLines), std::move(profile));
}

Task<void> PrinterService::printReceiptOn(std::shared_ptr<PrinterService> self, Bill bill,
                                          CategoryNameByItemId categoryNameByItemId, ReceiptFormatSettings format,
                                          std::vector<BillItem> items, QStringList footerLines, ShopProfile profile) {
  try {
    // The settings have to be loaded first: the readers that fill the job below take their values
    // from this store without waiting.
    co_await self->preferences_->load();
    const Preferences& store = *self->preferences_;
    RawReceiptJob job{.bill = std::move(bill),
                      .items = std::move(items),
                      .profile = std::move(profile),
                      .autoCut = autoCutFromPrefs(store),
                      .categoryNameByItemId = std::move(categoryNameByItemId),
                      .currencySymbol = currencySymbolOf(store),
                      .feedLines = endFeedLinesFromPrefs(store),
                      .format = std::move(format),
                      .paperWidthMm = paperWidthMmFromPrefs(store),
                      .footerLines = std::move(footerLines),
                      .symbolOnTotalOnly = symbolOnTotalOnly(store)};
    const bool strict = isStrictPrintMode(store);
    // Only the chosen builder runs, so job is moved from once.
    QByteArray bytes = strict ? co_await buildStrictReceiptBytes(std::move(job))
                              : co_await buildRawReceiptBytes(std::move(job));
    // The queue may have been forgotten while the receipt was built.
    if (!self->queueName_) throw std::runtime_error("No printer connected");
    // The name is passed by value, so clearing queueName_ during the send cannot pull it away. A
    // builder that throws above never gets here and leaves the queue connected.
    co_await sendAndForgetOnFailure(self, *self->queueName_, std::move(bytes), kReceiptJobName,
                                    QStringLiteral("printReceipt failed — auto-disconnecting USB printer"));
    AppLog::d(QStringLiteral("Receipt sent to printer"));
  } catch (...) {
    // Waiting and unconfirmed jobs pass through here as well: they are logged and rethrown with
    // the queue kept.
    AppLog::w(QStringLiteral("Error printing receipt"), std::current_exception());
    throw;
  }
}

Task<void> PrinterService::sendAndForgetOnFailure(std::shared_ptr<PrinterService> self, QString queue,
                                                  QByteArray bytes, QString jobName, QString warning) {
  try {
    co_await sendAndFollowJob(self->queues_, queue, std::move(bytes), std::move(jobName), self->jobFollowLimit_);
  } catch (const PrintJobWaiting&) {
    // The queue took the job and keeps it: the printer is still the one connected.
    throw;
  } catch (const PrintNotConfirmed&) {
    throw;
  } catch (...) {
    // Other failures end the connection: with queueName_ cleared the next print is refused until a
    // queue is connected again. The exception still goes on to the caller.
    AppLog::w(warning, std::current_exception());
    self->queueName_.reset();
    throw;
  }
}

Task<void> PrinterService::printRawBytes(QByteArray bytes) {
  if (!queueName_) return refusedPrint("No USB printer connected");
  return sendAndForgetOnFailure(shared_from_this(), *queueName_, std::move(bytes), kRawJobName,
                                QStringLiteral("printRawBytes failed — auto-disconnecting USB printer"));
}

Task<void> PrinterService::printRawEscPos(QByteArray bytes, WaitingJob waiting) {
  if (!queueName_) return refusedPrint("No USB printer connected");
  // Goes straight to sendAndFollowJob, without the step that clears queueName_ on failure.
  return sendAndFollowJob(queues_, *queueName_, std::move(bytes), kRawJobName, waiting, jobFollowLimit_);
}

Task<void> PrinterService::printDemoReceipt() {
  if (!queueName_) return refusedPrint("No printer connected");
  return printDemoOn(shared_from_this(), *queueName_);
}

Task<void> PrinterService::printDemoOn(std::shared_ptr<PrinterService> self, QString queue) {
  try {
    // Building the page is inside the try, so a failure there clears the queue too, unlike in
    // printReceiptOn.
    QByteArray bytes = co_await self->getDemoReceiptBytes();
    co_await sendAndFollowJob(self->queues_, queue, std::move(bytes), QStringLiteral("Morvado test print"),
                              self->jobFollowLimit_);
    AppLog::d(QStringLiteral("Demo receipt sent to printer"));
  } catch (const PrintJobWaiting&) {
    throw;
  } catch (const PrintNotConfirmed&) {
    throw;
  } catch (...) {
    AppLog::w(QStringLiteral("printDemoReceipt failed — auto-disconnecting"), std::current_exception());
    self->queueName_.reset();
    throw;
  }
}

Task<QByteArray> PrinterService::getDemoReceiptBytes() {
  std::shared_ptr<Preferences> preferences = preferences_;
  // Clock and preferences are taken from the members before the first wait; afterwards only locals
  // are used, since nothing here keeps the service alive.
  const QDateTime printedAt = clock_->now();
  co_await preferences->load();
  const bool autoCut = autoCutFromPrefs(*preferences);
  const int paperWidthMm = paperWidthMmFromPrefs(*preferences);
  if (!isStrictPrintMode(*preferences)) co_return getTestPrintBytes(autoCut, paperWidthMm, printedAt);
  // Strict mode tests its own path: the demo receipt's page, with the rupee sign
  // and letters outside Latin, drawn at the paper's dots as every strict receipt is.
  co_return co_await buildStrictDemoReceiptBytes(currencySymbolOf(*preferences), paperWidthMm,
                                                 symbolOnTotalOnly(*preferences), printedAt,
                                                 {.autoCut = autoCut, .feedLines = kDemoFeedLines});
}

Task<QStringList> PrinterService::getUsbPrinterPorts() { return listUsbPrinterPorts(); }

Task<DriverInstallResult> PrinterService::installThermalPrinterDriver(QString portName, QString printerName) {
  // The namespace is spelled out because the bare name would find this method itself and call it
  // without end.
  return morvado::installThermalPrinterDriver(std::move(portName), std::move(printerName));
}

const Provider<std::shared_ptr<PrinterService>> printerServiceProvider{
    "printerServiceProvider", [](Ref& ref) {
      return std::make_shared<PrinterService>(ref.read(printerQueueClientProvider), ref.read(preferencesProvider),
                                              ref.read(clockProvider));
    }};

}  // namespace morvado
