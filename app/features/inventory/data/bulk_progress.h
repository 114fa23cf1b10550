// Progress and cancelling of a long import or export. The worker reports rows
// done out of the total; cancel() makes it stop at the next row. A cancelled
// import writes nothing: its one transaction rolls back.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>

namespace morvado {

class BulkCancelled : public std::runtime_error {
 public:
  BulkCancelled() : std::runtime_error("Cancelled") {}
};

class BulkProgress {
 public:
  using Listener = std::function<void(std::size_t done, std::size_t total)>;

  BulkProgress() = default;
  explicit BulkProgress(Listener listener) : state_(std::make_shared<State>(std::move(listener))) {}

  void cancel() const {
    if (state_) state_->cancelled = true;
  }
  bool cancelled() const { return state_ && state_->cancelled; }

  // Tells the listener, then throws BulkCancelled once cancel() was called.
  void step(std::size_t done, std::size_t total) const {
    if (!state_) return;
    if (state_->listener) state_->listener(done, total);
    if (state_->cancelled) throw BulkCancelled();
  }

 private:
  struct State {
    explicit State(Listener l) : listener(std::move(l)) {}
    Listener listener;
    std::atomic<bool> cancelled{false};
  };
  std::shared_ptr<State> state_;
};

}  // namespace morvado
