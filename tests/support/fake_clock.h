// A clock whose time moves only when a test says so. advance() fires every
// timer that falls due on the way, in order, with now() at each timer's due time.
//
//   auto clock = std::make_shared<FakeClock>();
//   ProviderContainer container({clockProvider.overrideWithValue(clock)});
//   clock->advance(3s);
#pragma once

#include "core/utils/clock.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace morvado::testing {

class FakeClock final : public Clock {
 public:
  explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 15), QTime(10, 0)));

  QDateTime now() const override { return now_; }
  Subscription singleShot(std::chrono::milliseconds delay, std::function<void()> fire) override;
  Subscription periodic(std::chrono::milliseconds interval, std::function<void()> fire) override;

  void advance(std::chrono::milliseconds duration);
  void setNow(QDateTime now) { now_ = std::move(now); }
  int pendingTimers() const { return static_cast<int>(timers_->size()); }

 private:
  struct Timer {
    QDateTime due;
    std::chrono::milliseconds interval;
    bool repeating;
    std::function<void()> fire;
  };
  Subscription add(std::chrono::milliseconds delay, bool repeating, std::function<void()> fire);

  QDateTime now_;
  int nextId_ = 0;
  std::shared_ptr<std::map<int, Timer>> timers_ = std::make_shared<std::map<int, Timer>>();
};

}  // namespace morvado::testing
