// The system's printer queues: list them, send raw bytes to one. CUPS on
// Linux, the print spooler on Windows. Calls block; the plugin makes them on
// worker threads. Failures throw with a sentence for the user.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace morvado::plugins {

struct PrinterQueue {
  std::string name;
  bool isDefault = false;
  // The printer behind the queue as the system last saw it.
  std::string state = "idle";  // "idle", "processing", "stopped"
  std::vector<std::string> stateReasons;  // "offline-report", "connecting-to-device", ... ("none" left out)
  bool acceptingJobs = true;
};

struct PrintJobState {
  // "pending", "held", "processing", "stopped", "canceled", "aborted", "completed"; "unknown" where the
  // system cannot follow jobs at all, "" for a job whose state the system did not report.
  std::string state = "unknown";
  std::vector<std::string> reasons;
  std::string message;  // the printer's own sentence, when it gave one
};

class PrinterQueues {
 public:
  virtual ~PrinterQueues() = default;
  virtual std::vector<PrinterQueue> list() = 0;
  // The bytes go to the queue untouched (a raw job); returns the job's number.
  virtual int64_t sendRaw(const std::string& queue, const std::string& jobName, const std::vector<uint8_t>& bytes) = 0;
  // Waits up to `waitMs` for the job to end (completed, canceled or aborted) and gives its state then. A system
  // that cannot follow jobs answers "unknown".
  virtual PrintJobState waitForJob(const std::string& queue, int64_t job, int waitMs) {
    (void)queue, (void)job, (void)waitMs;
    return {};
  }
  // Takes a job that has not printed out of its queue; throws with the system's sentence when it refuses
  // (a job that printed or ended already cannot be taken back).
  virtual void cancelJob(const std::string& queue, int64_t job) = 0;
};

std::shared_ptr<PrinterQueues> systemPrinterQueues();

}  // namespace morvado::plugins
