/*
 * Keeps the start times of counted tries in a queue, oldest first, and works out the wait from how
 * many are left and from the newest one. begin() adds a time before the PIN is checked and
 * matched() takes that time out again; both then write the whole list to the preferences, if there
 * are any. Times that have passed the hour are dropped when waitLeft(), begin() or clear() next
 * looks.
 */
#include "features/staff/data/pin_throttle.h"

#include "core/utils/preferences.h"
#include "core/utils/task.h"

#include <algorithm>

namespace morvado {

namespace {

const QString kFailuresKey = QStringLiteral("staff_pin_failure_times");
// What registers before this one kept: a count and an end of the wait.
const QString kOldCountKey = QStringLiteral("staff_pin_failures");
const QString kOldBlockKey = QStringLiteral("staff_pin_blocked_until");

// Beyond this many the wait is the longest anyway.
constexpr std::size_t kFailuresKept = 16;
// Beyond this many sources the ones without a failure in the hour are let go.
constexpr std::size_t kSourcesKept = 256;

constexpr qint64 millisOf(std::chrono::milliseconds duration) { return duration.count(); }

std::deque<qint64> storedFailures(const Preferences& stored, qint64 nowMillis) {
  std::optional<QStringList> texts;
  try {
    texts = stored.getStringList(kFailuresKey);
  } catch (const PreferenceTypeError&) {
  }
  std::deque<qint64> failures;
  for (const QString& text : texts.value_or(QStringList())) {
    bool ok = false;
    const qint64 at = text.toLongLong(&ok);
    // A time ahead of now (the clock was set back) counts as now.
    if (ok) failures.push_back(std::min(at, nowMillis));
  }
  // dropOld pops from the front and waitLeft takes the back as the latest failure, so both need
  // the times in ascending order.
  std::sort(failures.begin(), failures.end());
  while (failures.size() > kFailuresKept) failures.pop_front();
  return failures;
}

}  // namespace

PinThrottle::PinThrottle(std::shared_ptr<Clock> clock, std::shared_ptr<Preferences> stored)
    : clock_(std::move(clock)), stored_(std::move(stored)) {
  if (!stored_ || !stored_->loaded()) return;
  failures_ = storedFailures(*stored_, clock_->nowMillis());
  // The old count and wait are deleted, not turned into failure times.
  if (stored_->containsKey(kOldCountKey) || stored_->containsKey(kOldBlockKey)) {
    spawn(stored_->remove(kOldCountKey));
    spawn(stored_->remove(kOldBlockKey));
  }
}

void PinThrottle::dropOld() const {
  const qint64 oldest = clock_->nowMillis() - millisOf(kCountedFor);
  while (!failures_.empty() && failures_.front() <= oldest) failures_.pop_front();
}

std::chrono::seconds PinThrottle::waitLeft() const {
  dropOld();
  const int counted = static_cast<int>(failures_.size());
  if (counted < kFreeFailures) return std::chrono::seconds(0);
  // The third failure gives 0 doublings and 5 s, the fourth 10 s, the eighth 160 s; the ninth
  // would give 320 s and is cut to 300.
  const int doublings = std::min(counted - kFreeFailures, 16);
  const std::chrono::seconds wait = std::min<std::chrono::seconds>(kFirstWait * (1 << doublings), kLongestWait);
  const qint64 left = failures_.back() + millisOf(wait) - clock_->nowMillis();
  if (left <= 0) return std::chrono::seconds(0);
  // Rounds up, so 1 ms left reads as 1 s and not as the zero that allows a check.
  return std::chrono::seconds((left + 999) / 1000);
}

PinTry PinThrottle::begin() {
  dropOld();
  const PinTry attempt{clock_->nowMillis()};
  failures_.push_back(attempt.startedMillis);
  while (failures_.size() > kFailuresKept) failures_.pop_front();
  store();
  return attempt;
}

void PinThrottle::matched(const PinTry& attempt) {
  // Tries begun in the same millisecond are equal here, and removing one of them leaves the right
  // count. The time may be gone already, past the hour or pushed out by newer ones.
  const auto found = std::find(failures_.rbegin(), failures_.rend(), attempt.startedMillis);
  if (found == failures_.rend()) return;
  failures_.erase(std::next(found).base());
  store();
}

bool PinThrottle::clear() const {
  dropOld();
  return failures_.empty();
}

void PinThrottle::store() const {
  if (!stored_) return;
  QStringList texts;
  for (const qint64 at : failures_) texts << QString::number(at);
  spawn(stored_->setStringList(kFailuresKey, std::move(texts)));
}

std::shared_ptr<PinThrottle> PinThrottles::of(const QString& key) {
  const auto found = throttles_.find(key);
  if (found != throttles_.end()) return found->second;
  if (throttles_.size() >= kSourcesKept) {
    // A throttle someone else still holds stays, or a try under way would count on an object the
    // map no longer hands out. The map can therefore grow past the limit.
    std::erase_if(throttles_, [](const auto& entry) { return entry.second->clear() && entry.second.use_count() == 1; });
  }
  return throttles_.emplace(key, std::make_shared<PinThrottle>(clock_)).first->second;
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
