// The system's printer queues, reached through the printer-queue plugin
// (CUPS on Linux, the print spooler on Windows). Tests of the status and the
// panels put a fake list in printerQueueClientProvider.
#pragma once

#include "core/providers/provider.h"
#include "core/utils/task.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

// A queue and the printer behind it as the system last saw it.
struct PrinterQueueInfo {
  QString name;
  bool stopped = false;   // the queue holds its jobs (disabled, or stopped after an error)
  QStringList reasons;    // "offline-report", "connecting-to-device", "paused", ...
  bool acceptingJobs = true;
};

// untracked: the system cannot follow jobs at all; unreported: it follows them but did not say what became
// of this one (it may have printed).
enum class PrintJobPhase { waiting, completed, failed, untracked, unreported };

struct PrintJobState {
  PrintJobPhase phase = PrintJobPhase::untracked;
  QString state;      // the system's word: "pending", "processing", "stopped", "aborted", ...
  QStringList reasons;
  QString message;
};

class PrinterQueueClient {
 public:
  virtual ~PrinterQueueClient() = default;
  // The installed queues' names; throws when they cannot be listed.
  virtual Task<QStringList> listQueues() = 0;
  // The queues with their printers' states; throws when they cannot be listed. By default the names alone.
  virtual Task<std::vector<PrinterQueueInfo>> queueStates();
  // One raw job of exactly these bytes; throws with the system's sentence when it is refused. The job's number,
  // 0 when the system gives none.
  virtual Task<qint64> sendRaw(QString queue, QByteArray bytes, QString jobName) = 0;
  // The job's state once it ended or `wait` passed: waiting while the printer has not taken it. By default
  // untracked: the system cannot follow its jobs.
  virtual Task<PrintJobState> waitForJob(QString queue, qint64 job, std::chrono::milliseconds wait);
  // Takes a job that has not printed out of its queue; throws with the system's sentence when it cannot (the
  // job printed or ended meanwhile, or the system cannot take jobs back, as by default).
  virtual Task<void> cancelJob(QString queue, qint64 job);
};

extern const Provider<std::shared_ptr<PrinterQueueClient>> printerQueueClientProvider;

}  // namespace morvado
