#include "features/staff/data/pin_throttle.h"

#include <algorithm>

namespace morvado {

std::chrono::seconds PinThrottle::waitLeft() const {
  const qint64 left = blockedUntilMillis_ - clock_->nowMillis();
  if (left <= 0) return std::chrono::seconds(0);
  return std::chrono::seconds((left + 999) / 1000);
}

void PinThrottle::recordFailure() {
  ++failures_;
  if (failures_ < kFreeFailures) return;
  const int doublings = std::min(failures_ - kFreeFailures, 16);
  const std::chrono::seconds wait = std::min<std::chrono::seconds>(kFirstWait * (1 << doublings), kLongestWait);
  blockedUntilMillis_ = clock_->nowMillis() + std::chrono::milliseconds(wait).count();
}

void PinThrottle::recordSuccess() {
  failures_ = 0;
  blockedUntilMillis_ = 0;
}

QString pinThrottleMessage(std::chrono::seconds wait) {
  return QStringLiteral("Too many wrong PINs. Try again in %1 s.").arg(wait.count());
}

QString wrongPinMessage(const PinThrottle& throttle) {
  const std::chrono::seconds wait = throttle.waitLeft();
  return wait.count() > 0 ? pinThrottleMessage(wait) : QStringLiteral("Wrong PIN");
}

}  // namespace morvado
