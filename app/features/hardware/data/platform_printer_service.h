// Whether a saved printer queue is there: the USB auto-connect and health
// probe ask before they connect or drop a printer. A list that cannot be read
// counts as neither present nor gone.
#pragma once

#include "features/hardware/data/printer_queue_client.h"

#include <optional>

namespace morvado {

enum class UsbQueuePresence { present, absent, unknown };

class PlatformPrinterService {
 public:
  explicit PlatformPrinterService(std::shared_ptr<PrinterQueueClient> queues) : queues_(std::move(queues)) {}

  // Exact, case-sensitive name; never throws.
  Task<UsbQueuePresence> checkUsbQueuePresence(QString queueName) const;
  // The queue with its printer's state when it is listed; its presence either way. Never throws.
  struct QueueLook {
    UsbQueuePresence presence = UsbQueuePresence::unknown;
    std::optional<PrinterQueueInfo> queue;
  };
  Task<QueueLook> inspectQueue(QString queueName) const;
  Task<bool> isUsbQueueReachable(QString queueName) const;
  Task<bool> isUsbQueueDefinitelyUnplugged(QString queueName) const;

 private:
  std::shared_ptr<PrinterQueueClient> queues_;
};

}  // namespace morvado
