/*
 * Answers questions about a queue by asking the queue client afresh on each call and comparing
 * names. Failures of the client end as `unknown`, and the two yes-or-no methods are built on
 * checkUsbQueuePresence.
 */
#include "features/hardware/data/platform_printer_service.h"

namespace morvado {

Task<UsbQueuePresence> PlatformPrinterService::checkUsbQueuePresence(QString queueName) const {
  // The coroutine keeps its own reference, so the client outlives the wait even if the service
  // does not.
  std::shared_ptr<PrinterQueueClient> queues = queues_;
  try {
    const QStringList names = co_await queues->listQueues();
    co_return names.contains(queueName, Qt::CaseSensitive) ? UsbQueuePresence::present : UsbQueuePresence::absent;
  } catch (...) {
    co_return UsbQueuePresence::unknown;
  }
}

Task<PlatformPrinterService::QueueLook> PlatformPrinterService::inspectQueue(QString queueName) const {
  std::shared_ptr<PrinterQueueClient> queues = queues_;
  try {
    const std::vector<PrinterQueueInfo> states = co_await queues->queueStates();
    for (const PrinterQueueInfo& queue : states) {
      if (queue.name == queueName) co_return QueueLook{UsbQueuePresence::present, queue};
    }
    co_return QueueLook{UsbQueuePresence::absent, std::nullopt};
  } catch (...) {
    co_return QueueLook{};
  }
}

Task<bool> PlatformPrinterService::isUsbQueueReachable(QString queueName) const {
  co_return co_await checkUsbQueuePresence(std::move(queueName)) == UsbQueuePresence::present;
}

Task<bool> PlatformPrinterService::isUsbQueueDefinitelyUnplugged(QString queueName) const {
  // An unreadable list gives false here and in isUsbQueueReachable, so the two are not opposites.
  co_return co_await checkUsbQueuePresence(std::move(queueName)) == UsbQueuePresence::absent;
}

}  // namespace morvado
