/*
 * Keeps the times of attempts in one queue per key, oldest first, and trims the front on each
 * count and record. record() also sweeps the whole map once 256 keys are held.
 */
#include "features/waiter/data/attempt_log.h"

namespace morvado {

namespace {

// Beyond this many keys the ones without a recent attempt are let go.
constexpr std::size_t kKeysKept = 256;

}  // namespace

// Relies on times being appended in order. With a window of 60000, an attempt at 0 still counts at
// 59999 and goes at 60000.
void AttemptLog::dropStale(std::deque<qint64>& times, qint64 nowMillis) const {
  while (!times.empty() && nowMillis - times.front() >= windowMillis_) times.pop_front();
}

int AttemptLog::countWithin(const QString& key, qint64 nowMillis) {
  const auto found = attempts_.find(key);
  if (found == attempts_.end()) return 0;
  dropStale(found->second, nowMillis);
  return static_cast<int>(found->second.size());
}

void AttemptLog::record(const QString& key, qint64 nowMillis) {
  if (attempts_.size() >= kKeysKept) {
    for (auto it = attempts_.begin(); it != attempts_.end();) {
      dropStale(it->second, nowMillis);
      it = it->second.empty() ? attempts_.erase(it) : std::next(it);
    }
  }
  std::deque<qint64>& times = attempts_[key];
  dropStale(times, nowMillis);
  times.push_back(nowMillis);
}

}  // namespace morvado
