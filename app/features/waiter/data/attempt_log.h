// Failed attempts per key (a client address, a device) within a sliding
// window: what keeps a phone from trying pairing codes or PINs without end.
//
//   if (log.countWithin(address, now) >= 5) return tooMany();
//   log.record(address, now);   // a wrong code
//   log.forget(address);        // a right one
#pragma once

#include <QString>

#include <deque>
#include <map>

namespace morvado {

class AttemptLog {
 public:
  explicit AttemptLog(qint64 windowMillis) : windowMillis_(windowMillis) {}

  // Attempts younger than the window; older ones are dropped.
  int countWithin(const QString& key, qint64 nowMillis);
  void record(const QString& key, qint64 nowMillis);
  void forget(const QString& key) { attempts_.erase(key); }

 private:
  void dropStale(std::deque<qint64>& times, qint64 nowMillis) const;

  qint64 windowMillis_;
  std::map<QString, std::deque<qint64>> attempts_;
};

}  // namespace morvado
