#include "features/staff/data/pin_throttle.h"

#include "core/utils/preferences.h"
#include "core/utils/task.h"

#include <algorithm>

namespace morvado {

namespace {

const QString kFailuresKey = QStringLiteral("staff_pin_failures");
const QString kBlockedUntilKey = QStringLiteral("staff_pin_blocked_until");

qint64 storedNumber(const Preferences& stored, const QString& key) {
  try {
    return stored.getInt(key).value_or(0);
  } catch (const PreferenceTypeError&) {
    return 0;
  }
}

}  // namespace

PinThrottle::PinThrottle(std::shared_ptr<Clock> clock, std::shared_ptr<Preferences> stored)
    : clock_(std::move(clock)), stored_(std::move(stored)) {
  if (!stored_ || !stored_->loaded()) return;
  failures_ = static_cast<int>(std::clamp<qint64>(storedNumber(*stored_, kFailuresKey), 0, 1000));
  // A wait stored ahead of the longest one (the clock was set back) counts as the longest.
  blockedUntilMillis_ = std::min(storedNumber(*stored_, kBlockedUntilKey),
                                 clock_->nowMillis() + std::chrono::milliseconds(kLongestWait).count());
}

std::chrono::seconds PinThrottle::waitLeft() const {
  const qint64 left = blockedUntilMillis_ - clock_->nowMillis();
  if (left <= 0) return std::chrono::seconds(0);
  return std::chrono::seconds((left + 999) / 1000);
}

void PinThrottle::recordFailure() {
  ++failures_;
  if (failures_ < kFreeFailures) {
    store();
    return;
  }
  const int doublings = std::min(failures_ - kFreeFailures, 16);
  const std::chrono::seconds wait = std::min<std::chrono::seconds>(kFirstWait * (1 << doublings), kLongestWait);
  blockedUntilMillis_ = clock_->nowMillis() + std::chrono::milliseconds(wait).count();
  store();
}

void PinThrottle::recordSuccess() {
  const bool changed = failures_ != 0 || blockedUntilMillis_ != 0;
  failures_ = 0;
  blockedUntilMillis_ = 0;
  if (changed) store();
}

void PinThrottle::store() const {
  if (!stored_) return;
  spawn(stored_->setInt(kFailuresKey, failures_));
  spawn(stored_->setInt(kBlockedUntilKey, blockedUntilMillis_));
}

QString pinThrottleMessage(std::chrono::seconds wait) {
  return QStringLiteral("Too many wrong PINs. Try again in %1 s.").arg(wait.count());
}

QString wrongPinMessage(const PinThrottle& throttle) {
  const std::chrono::seconds wait = throttle.waitLeft();
  return wait.count() > 0 ? pinThrottleMessage(wait) : QStringLiteral("Wrong PIN");
}

const Provider<std::shared_ptr<PinThrottle>> pinThrottleProvider{
    "pinThrottleProvider",
    [](Ref& ref) { return std::make_shared<PinThrottle>(ref.read(clockProvider), ref.read(preferencesProvider)); }};

}  // namespace morvado
