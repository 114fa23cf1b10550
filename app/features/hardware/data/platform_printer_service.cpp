#include "features/hardware/data/platform_printer_service.h"

namespace morvado {

Task<UsbQueuePresence> PlatformPrinterService::checkUsbQueuePresence(QString queueName) const {
  std::shared_ptr<PrinterQueueClient> queues = queues_;
  try {
    const QStringList names = co_await queues->listQueues();
    co_return names.contains(queueName, Qt::CaseSensitive) ? UsbQueuePresence::present : UsbQueuePresence::absent;
  } catch (...) {
    co_return UsbQueuePresence::unknown;
  }
}

Task<bool> PlatformPrinterService::isUsbQueueReachable(QString queueName) const {
  co_return co_await checkUsbQueuePresence(std::move(queueName)) == UsbQueuePresence::present;
}

Task<bool> PlatformPrinterService::isUsbQueueDefinitelyUnplugged(QString queueName) const {
  co_return co_await checkUsbQueuePresence(std::move(queueName)) == UsbQueuePresence::absent;
}

}  // namespace morvado
