// Slows down guessing staff PINs: after a few wrong PINs in a row, every further
// check waits, twice as long after each new failure, up to five minutes. One
// throttle serves every place a PIN is checked (the PIN pad, the attendance
// clock, manager approval, the waiter link), so spreading guesses over them
// gains nothing. A right PIN starts the count again. The count and the wait
// are kept in the preferences, so quitting and starting the register again
// does not start them afresh.
//
//   if (auto wait = throttle->waitLeft(); wait > 0s) return tooManyTries(wait);
#pragma once

#include "core/providers/core_providers.h"
#include "core/utils/clock.h"

#include <QString>

#include <chrono>
#include <memory>

namespace morvado {

class PinThrottle {
 public:
  static constexpr int kFreeFailures = 3;
  static constexpr std::chrono::seconds kFirstWait{5};
  static constexpr std::chrono::seconds kLongestWait{300};

  // `stored`: where the count survives a restart; none keeps it in memory only.
  explicit PinThrottle(std::shared_ptr<Clock> clock, std::shared_ptr<Preferences> stored = nullptr);

  // Zero while a PIN may be checked, else how long until one may.
  std::chrono::seconds waitLeft() const;
  void recordFailure();
  void recordSuccess();

 private:
  void store() const;

  std::shared_ptr<Clock> clock_;
  std::shared_ptr<Preferences> stored_;
  int failures_ = 0;
  qint64 blockedUntilMillis_ = 0;
};

// "Too many wrong PINs. Try again in 20 s."
QString pinThrottleMessage(std::chrono::seconds wait);
// What a PIN that did not match shows: the throttle's wait once it holds, else "Wrong PIN".
QString wrongPinMessage(const PinThrottle& throttle);

extern const Provider<std::shared_ptr<PinThrottle>> pinThrottleProvider;

}  // namespace morvado
