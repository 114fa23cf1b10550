/*
 * Keeps timers in a map by id and moves the time from one due timer to the next until advance()
 * reaches its target. Callbacks run inside advance() and may add or cancel timers.
 */
#include "support/fake_clock.h"

#include <QCoreApplication>

namespace morvado::testing {

FakeClock::FakeClock(QDateTime start) : now_(std::move(start)) {}

Subscription FakeClock::singleShot(std::chrono::milliseconds delay, std::function<void()> fire) {
  return add(delay, false, std::move(fire));
}

Subscription FakeClock::periodic(std::chrono::milliseconds interval, std::function<void()> fire) {
  return add(interval, true, std::move(fire));
}

Subscription FakeClock::add(std::chrono::milliseconds delay, bool repeating, std::function<void()> fire) {
  const int id = nextId_++;
  timers_->emplace(id, Timer{now_.addMSecs(delay.count()), delay, repeating, std::move(fire)});
  // The weak pointer lets a subscription outlive the clock.
  return Subscription([weak = std::weak_ptr<std::map<int, Timer>>(timers_), id] {
    if (auto timers = weak.lock()) timers->erase(id);
  });
}

void FakeClock::advance(std::chrono::milliseconds duration) {
  const QDateTime target = now_.addMSecs(duration.count());
  for (;;) {
    auto next = timers_->end();
    for (auto it = timers_->begin(); it != timers_->end(); ++it) {
      // On equal due times the lower id wins, so the timer added first fires first.
      if (it->second.due <= target && (next == timers_->end() || it->second.due < next->second.due)) next = it;
    }
    if (next == timers_->end()) break;
    now_ = next->second.due;
    // Copied, since the entry may be erased before or during the call.
    auto fire = next->second.fire;
    if (next->second.repeating) {
      // At least 1 ms, or an interval of 0 would never let the loop end.
      next->second.due = now_.addMSecs(std::max<qint64>(1, next->second.interval.count()));
    } else {
      timers_->erase(next);
    }
    fire();
    // Work the timer posted (a resumed task) may start new timers before time moves on.
    QCoreApplication::sendPostedEvents();
  }
  now_ = target;
}

}  // namespace morvado::testing
