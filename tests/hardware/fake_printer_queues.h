// Printer queues the test sets: the list the system would give, whether it
// can be read, and the raw jobs sent, for the status and panel tests.
#pragma once

#include "core/utils/completer.h"
#include "features/hardware/data/printer_queue_client.h"

#include <algorithm>
#include <optional>

#include <stdexcept>
#include <utility>
#include <vector>

namespace morvado::testing {

class FakePrinterQueues final : public PrinterQueueClient {
 public:
  explicit FakePrinterQueues(QStringList names = {}) : names(std::move(names)) {}

  Task<QStringList> listQueues() override {
    ++listings;
    if (listFails) throw std::runtime_error("The printing system cannot be reached.");
    QStringList answer = names;
    if (holdNextListing) {
      Task<void> held = holdNextListing->task();
      holdNextListing.reset();
      co_await std::move(held);
    }
    co_return answer;
  }

  Task<qint64> sendRaw(QString queue, QByteArray bytes, QString) override {
    if (sendFails) throw std::runtime_error("The printer did not take the data.");
    sent.emplace_back(std::move(queue), std::move(bytes));
    co_return qint64(sent.size());
  }

  Task<std::vector<PrinterQueueInfo>> queueStates() override {
    const QStringList listed = co_await listQueues();
    std::vector<PrinterQueueInfo> queues;
    for (const QString& name : listed) queues.push_back({.name = name, .stopped = stopped.contains(name)});
    co_return queues;
  }

  // Every job ends as `jobEnd` says (completed unless the test says otherwise); one taken back, canceled.
  Task<PrintJobState> waitForJob(QString, qint64 job, std::chrono::milliseconds) override {
    if (holdNextJob) {
      Task<void> held = holdNextJob->task();
      holdNextJob.reset();
      co_await std::move(held);
    }
    if (std::find(cancelled.begin(), cancelled.end(), job) != cancelled.end()) {
      co_return PrintJobState{.phase = PrintJobPhase::failed, .state = QStringLiteral("canceled")};
    }
    co_return PrintJobState{.phase = jobEnd, .state = QStringLiteral("pending")};
  }

  Task<void> cancelJob(QString, qint64 job) override {
    if (cancelRefused) throw std::runtime_error("The print job cannot be taken back.");
    cancelled.push_back(job);
    co_return;
  }

  QStringList names;
  bool listFails = false;
  // The next listing answers the names of its start only once this completes.
  std::optional<Completer<void>> holdNextListing;
  bool sendFails = false;
  // The next job sent ends, as `jobEnd` then says, only once this completes (a printer warming up).
  std::optional<Completer<void>> holdNextJob;
  QStringList stopped;  // queues whose printer is stopped
  PrintJobPhase jobEnd = PrintJobPhase::completed;
  bool cancelRefused = false;
  std::vector<qint64> cancelled;  // the jobs taken back out of their queue
  int listings = 0;
  std::vector<std::pair<QString, QByteArray>> sent;
};

}  // namespace morvado::testing
