// Slows down guessing staff PINs, one throttle per source: the register's own
// pad (with the clock-in dialog and the manager's PIN) is one source, each
// paired phone and each address on the LAN another, so what a phone sends
// never holds up a PIN typed at the counter.
//
// Three wrong PINs within an hour are free; after that a check waits from the
// last failure, 5 s and twice as long after each further failure, never more
// than five minutes, so the owner can always try again within five minutes.
// Failures leave the count only as they pass the hour: a right PIN clears
// nothing, so typing one's own PIN between guesses gains nothing. A try counts
// as a failure from its start (tries side by side are held to the rule too);
// a right PIN takes back only its own.
//
//   if (throttle->waitLeft() > 0s) return tooManyTries(throttle->waitLeft());
//   const PinTry attempt = throttle->begin();
//   if (matched) throttle->matched(attempt);
#pragma once

#include "core/providers/core_providers.h"
#include "core/utils/clock.h"

#include <QString>

#include <chrono>
#include <deque>
#include <map>
#include <memory>

namespace morvado {

struct PinTry {
  qint64 startedMillis = 0;
};

class PinThrottle {
 public:
  static constexpr int kFreeFailures = 3;
  static constexpr std::chrono::seconds kFirstWait{5};
  static constexpr std::chrono::seconds kLongestWait{300};
  static constexpr std::chrono::hours kCountedFor{1};

  // `stored`: where the register's own failures survive a restart; none keeps them in memory only.
  explicit PinThrottle(std::shared_ptr<Clock> clock, std::shared_ptr<Preferences> stored = nullptr);

  // Zero while a PIN may be checked, else how long until one may.
  std::chrono::seconds waitLeft() const;
  PinTry begin();
  void matched(const PinTry& attempt);
  // No failure within the hour.
  bool clear() const;

 private:
  void dropOld() const;
  void store() const;

  std::shared_ptr<Clock> clock_;
  std::shared_ptr<Preferences> stored_;
  mutable std::deque<qint64> failures_;  // start times, oldest first
};

// One throttle per key (a device, an address), kept in memory.
class PinThrottles {
 public:
  explicit PinThrottles(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}
  std::shared_ptr<PinThrottle> of(const QString& key);

 private:
  std::shared_ptr<Clock> clock_;
  std::map<QString, std::shared_ptr<PinThrottle>> throttles_;
};

// "Too many wrong PINs. Try again in 20 s."
QString pinThrottleMessage(std::chrono::seconds wait);
// What a PIN that did not match shows: the throttle's wait once it holds, else "Wrong PIN".
QString wrongPinMessage(const PinThrottle& throttle);

// The register's own: its pad, the clock-in dialog and the manager's PIN.
extern const Provider<std::shared_ptr<PinThrottle>> pinThrottleProvider;

}  // namespace morvado
