// The system's printer queues, reached through the printer-queue plugin
// (CUPS on Linux, the print spooler on Windows). Tests of the status and the
// panels put a fake list in printerQueueClientProvider.
#pragma once

#include "core/providers/provider.h"
#include "core/utils/task.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace morvado {

class PrinterQueueClient {
 public:
  virtual ~PrinterQueueClient() = default;
  // The installed queues' names; throws when they cannot be listed.
  virtual Task<QStringList> listQueues() = 0;
  // One raw job of exactly these bytes; throws with the system's sentence when it is refused.
  virtual Task<void> sendRaw(QString queue, QByteArray bytes, QString jobName) = 0;
};

extern const Provider<std::shared_ptr<PrinterQueueClient>> printerQueueClientProvider;

}  // namespace morvado
