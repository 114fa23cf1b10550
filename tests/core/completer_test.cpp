/*
 * Checks how a Completer hands its result, or its loss, to the tasks taken from it. Some tests let
 * the last copy go uncompleted and expect the waiting coroutine to resume with BrokenPromise on
 * the UI thread. The others pass a copy-counting result through background work, a serial worker
 * and a completer, and compare the copies made with the number of awaiters.
 */
#include "core/utils/background.h"
#include "core/utils/completer.h"
#include "core/utils/run_task.h"
#include "core/utils/ui_thread.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace morvado {
namespace {


// Writes its findings through pointers, so the caller's variables must outlive the coroutine. The
// thread is checked after the await, on both paths.
Task<void> recordBreak(Task<int> waiting, QString* reason, bool* resumedOnUi) {
  try {
    co_await std::move(waiting);
    *reason = QStringLiteral("completed");
  } catch (const BrokenPromise& broken) {
    *reason = QString::fromUtf8(broken.what());
  }
  *resumedOnUi = onUiThread();
}

class BrokenPromiseTest : public ::testing::TestWithParam<bool> {};

TEST_P(BrokenPromiseTest, LastCopyGoingUncompletedResumesTheAwaiterWithTheError) {
  const bool lastCopyDiesOnAnotherThread = GetParam();
  auto completer = std::make_unique<Completer<int>>();
  QString reason;
  bool resumedOnUi = false;
  spawn(recordBreak(completer->task(), &reason, &resumedOnUi));
  // Two handles now share one promise; dropping the first must not break it while this one lives.
  Completer<int> copy = *completer;
  completer.reset();
  EXPECT_TRUE(reason.isEmpty()) << "a copy is still there";
  if (lastCopyDiesOnAnotherThread) {
    // The thread owns the moved-in copy, so the promise breaks over there, and the awaiter must
    // still come back to the UI thread.
    std::thread([last = std::move(copy)] {}).join();
  } else {
    { Completer<int> last = std::move(copy); }
  }
  ASSERT_EVENTUALLY(!reason.isEmpty());
  EXPECT_TRUE(reason.startsWith(QStringLiteral("Broken promise"))) << reason.toStdString();
  EXPECT_TRUE(resumedOnUi);
}

INSTANTIATE_TEST_SUITE_P(Threads, BrokenPromiseTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OnAnotherThread" : "OnTheUiThread"; });

TEST(BrokenPromiseTest, CompletedCompleterGoingIsNoBreak) {
  std::optional<Completer<int>> completer(std::in_place);
  // The task is taken first and awaited after the completer has gone, so the value 7 must outlive
  // its completer.
  Task<int> waiting = completer->task();
  completer->complete(7);
  completer.reset();
  EXPECT_EQ(runTaskToCompletion(std::move(waiting)), 7);
}

// A result that counts how often it is deep-copied.
struct Rows {
  // Atomic, since a copy may be made on a worker thread.
  static std::atomic<int> copies;
  std::vector<int> values;

  explicit Rows(std::vector<int> v) : values(std::move(v)) {}
  // Copies count and moves do not, so the total shows how often a result was duplicated rather
  // than handed on.
  Rows(const Rows& other) : values(other.values) { ++copies; }
  Rows(Rows&&) noexcept = default;
  Rows& operator=(const Rows& other) {
    values = other.values;
    ++copies;
    return *this;
  }
  Rows& operator=(Rows&&) noexcept = default;
};
std::atomic<int> Rows::copies = 0;

const std::vector<int> kRows{1, 2, 3};

SerialWorker& worker() {
  static SerialWorker serial("copies-test");
  return serial;
}

// Awaits one after another, in list order. It takes just the vector out of each result, which the
// counter in Rows does not see.
Task<std::vector<std::vector<int>>> awaitAll(std::vector<Task<Rows>> tasks) {
  std::vector<std::vector<int>> results;
  for (auto& task : tasks) results.push_back((co_await std::move(task)).values);
  co_return results;
}

struct CopyCase {
  const char* name;
  // The tasks that await one result, in the order they are awaited.
  std::function<std::vector<Task<Rows>>()> awaiters;
  int copies;
  friend void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }
};

class ResultCopies : public ::testing::TestWithParam<CopyCase> {};

TEST_P(ResultCopies, OnlyAwaitersBeforeTheLastGetCopies) {
  const CopyCase& c = GetParam();
  std::vector<Task<Rows>> tasks = c.awaiters();
  // Reset after the tasks are made, so copies from building a case are left out of the count.
  Rows::copies = 0;
  const auto results = runTaskToCompletion(awaitAll(std::move(tasks)));
  EXPECT_EQ(Rows::copies, c.copies);
  for (const auto& result : results) EXPECT_EQ(result, kRows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultCopies,
    ::testing::Values(
        CopyCase{"ThreadPoolResult",
                 [] {
                   std::vector<Task<Rows>> tasks;
                   tasks.push_back(runInBackground([] { return Rows(kRows); }));
                   return tasks;
                 },
                 0},
        CopyCase{"SerialWorkerResult",
                 [] {
                   std::vector<Task<Rows>> tasks;
                   tasks.push_back(worker().run([] { return Rows(kRows); }));
                   return tasks;
                 },
                 0},
        CopyCase{"CompletedByItsLastCopy",
                 [] {
                   Completer<Rows> done;
                   std::vector<Task<Rows>> tasks;
                   tasks.push_back(done.task());
                   tasks.push_back(done.task());
                   tasks.push_back(done.task());
                   // Completing through an rvalue gives up the last handle, so no further task can
                   // be asked for. Of three awaiters, two get copies and the last can take the
                   // stored value itself: 2 copies.
                   std::move(done).complete(Rows(kRows));
                   return tasks;
                 },
                 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultCopiesTest, ATaskAskedForAfterOthersTookTheResultStillGetsIt) {
  Completer<Rows> done;
  done.complete(Rows(kRows));
  // While the completer lives, another task may still be asked for, so this awaiter must not empty
  // the stored result.
  EXPECT_EQ(runTaskToCompletion(done.task()).values, kRows);
  EXPECT_EQ(runTaskToCompletion(done.task()).values, kRows);
  Task<Rows> last = done.task();
  {
    Completer<Rows> gone = std::move(done);
  }
  EXPECT_EQ(runTaskToCompletion(std::move(last)).values, kRows);
}

TEST(ResultCopiesTest, AMoveOnlyResultGoesToOneAwaiter) {
  Completer<std::unique_ptr<int>> done;
  Task<std::unique_ptr<int>> first = done.task();
  Task<std::unique_ptr<int>> second = done.task();
  // A unique_ptr cannot be copied, so the first awaiter takes it and the second gets a logic_error
  // instead of a null pointer.
  done.complete(std::make_unique<int>(5));
  EXPECT_EQ(*runTaskToCompletion(std::move(first)), 5);
  EXPECT_THROW(runTaskToCompletion(std::move(second)), std::logic_error);
}

}  // namespace
}  // namespace morvado
