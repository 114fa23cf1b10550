// Printer queues the test sets: the list the system would give, whether it
// can be read, and the raw jobs sent, for the status and panel tests.
#pragma once

#include "core/utils/completer.h"
#include "features/hardware/data/printer_queue_client.h"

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

  Task<void> sendRaw(QString queue, QByteArray bytes, QString) override {
    if (sendFails) throw std::runtime_error("The printer did not take the data.");
    sent.emplace_back(std::move(queue), std::move(bytes));
    co_return;
  }

  QStringList names;
  bool listFails = false;
  // The next listing answers the names of its start only once this completes.
  std::optional<Completer<void>> holdNextListing;
  bool sendFails = false;
  int listings = 0;
  std::vector<std::pair<QString, QByteArray>> sent;
};

}  // namespace morvado::testing
