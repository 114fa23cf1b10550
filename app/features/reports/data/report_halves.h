// A long report read in two halves of its range, side by side: the earlier half on one report reader and the
// later half on the other (AppDatabase::reports and reportsBeside), so a machine of two cores sums both at once.
// The read sums what its half holds; `addLater` adds the later half's sums to the earlier's. A bill falls in one
// half only, and each half is read in a snapshot of its own, so no bill counts twice or goes missing.
//
//   Task<Totals> reading = readInHalves<Totals>({database->reports(), database->reportsBeside()}, range,
//       [](SqliteSession& session, const ReportRange& half) { return totalsIn(session, half); },
//       [](Totals& earlier, Totals later) { earlier.revenue += later.revenue; });
//
// One executor for both (a test's database, a tool's) reads the halves one after the other on it.
#pragma once

#include "core/database/read_snapshot.h"
#include "core/utils/completer.h"
#include "features/reports/data/report_range.h"

#include <functional>
#include <utility>

namespace morvado {

struct ReportReaders {
  ReportReaders(DatabaseExecutor both) : earlier(both), later(std::move(both)) {}  // NOLINT: one reader for both
  ReportReaders(DatabaseExecutor earlierHalf, DatabaseExecutor laterHalf)
      : earlier(std::move(earlierHalf)), later(std::move(laterHalf)) {}

  DatabaseExecutor earlier;
  DatabaseExecutor later;
};

// [from, middle) and [middle, to), in the range's zone.
std::pair<ReportRange, ReportRange> halvesOf(const ReportRange& range);

namespace detail {

template <class T>
Task<void> settleInto(Task<T> task, Completer<T> done) {
  try {
    done.complete(co_await std::move(task));
  } catch (...) {
    done.fail(std::current_exception());
  }
}

}  // namespace detail

template <class Sums>
Task<Sums> readInHalves(ReportReaders readers, ReportRange range,
                        std::function<Sums(SqliteSession&, const ReportRange&)> read,
                        std::function<void(Sums& earlier, Sums later)> addLater) {
  const std::pair<ReportRange, ReportRange> halves = halvesOf(range);
  Completer<Sums> laterDone;
  Task<Sums> laterSums = laterDone.task();
  // Started now, not at its await: both halves are on their workers before either is waited for.
  spawn(detail::settleInto(readInSnapshot<Sums>(readers.later,
                                                [read, half = halves.second](SqliteSession& session) {
                                                  return read(session, half);
                                                }),
                           std::move(laterDone)));
  Task<Sums> earlierSums = readInSnapshot<Sums>(readers.earlier, [read, half = halves.first](SqliteSession& session) {
    return read(session, half);
  });
  Sums sums = co_await std::move(earlierSums);
  Sums later = co_await std::move(laterSums);
  addLater(sums, std::move(later));
  co_return sums;
}

}  // namespace morvado
