// Clock: every read of the time and every timer of the app goes through one,
// taken from `clockProvider`, so tests can swap in a fake clock and run a 12 h
// rule without sleeping.
//
//   Clock& clock = *ref.read(clockProvider);
//   heartbeat_ = clock.periodic(12h, [this] { send(); });
//   co_await clock.delay(3s);
#pragma once

#include "core/utils/subscription.h"
#include "core/utils/task.h"

#include <QDateTime>

#include <chrono>
#include <functional>

namespace morvado {

class Clock {
 public:
  virtual ~Clock() = default;

  // Local time now.
  virtual QDateTime now() const = 0;
  // Timers fire on the UI event loop; ending the subscription stops them.
  virtual Subscription singleShot(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
  virtual Subscription periodic(std::chrono::milliseconds interval, std::function<void()> fire) = 0;

  qint64 nowMillis() const { return now().toMSecsSinceEpoch(); }
  qint64 nowSeconds() const { return now().toSecsSinceEpoch(); }
  Task<void> delay(std::chrono::milliseconds duration);
};

// The real clock, with Qt timers. Use it on the UI thread.
class SystemClock final : public Clock {
 public:
  QDateTime now() const override;
  Subscription singleShot(std::chrono::milliseconds delay, std::function<void()> fire) override;
  Subscription periodic(std::chrono::milliseconds interval, std::function<void()> fire) override;
};

}  // namespace morvado
