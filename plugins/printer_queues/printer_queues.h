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
};

class PrinterQueues {
 public:
  virtual ~PrinterQueues() = default;
  virtual std::vector<PrinterQueue> list() = 0;
  // The bytes go to the queue untouched (a raw job); returns the job's number.
  virtual int64_t sendRaw(const std::string& queue, const std::string& jobName, const std::vector<uint8_t>& bytes) = 0;
};

std::shared_ptr<PrinterQueues> systemPrinterQueues();

}  // namespace morvado::plugins
