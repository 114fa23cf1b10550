/*
 * Checks the coroutine tools: tasks that start only when awaited, completers filled from any
 * thread, spawned tasks, and jobs run on the thread pool or on a serial worker. The test thread is
 * the UI thread; runTaskToCompletion drives a task there until it ends, while spawn starts one and
 * returns. Work may run elsewhere, but the code after an await must continue on the UI thread,
 * which is why the tests can read plain variables without locks.
 */
#include "core/utils/background.h"
#include "core/utils/completer.h"
#include "core/utils/run_task.h"
#include "core/utils/task.h"

#include "core/utils/ui_thread.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace morvado {
namespace {


Task<bool> resumesOnUiAfterWorker(std::thread::id* workerThread) {
  // Creating the job does not start it; the await on the next line does.
  Task<std::thread::id> job = runInBackground([] { return std::this_thread::get_id(); });
  *workerThread = co_await std::move(job);
  co_return onUiThread();
}

TEST(Task, ResumesOnTheUiThreadAfterBackgroundWork) {
  std::thread::id workerThread;
  EXPECT_TRUE(runTaskToCompletion(resumesOnUiAfterWorker(&workerThread)));
  EXPECT_NE(workerThread, std::this_thread::get_id());
}

Task<int> failsInBackground() {
  Task<int> job = runInBackground([]() -> int { throw std::runtime_error("disk gone"); });
  // The exception thrown on the worker is rethrown here, and since nothing catches it, it passes
  // on to whoever awaits this task.
  co_return co_await std::move(job);
}

Task<QString> catchesFromNestedTask() {
  try {
    co_await failsInBackground();
  } catch (const std::runtime_error& error) {
    co_return QString::fromUtf8(error.what());
  }
  co_return QString();
}

TEST(Task, CarriesExceptionsToTheAwaiter) {
  EXPECT_EQ(runTaskToCompletion(catchesFromNestedTask()), "disk gone");
  EXPECT_THROW(runTaskToCompletion(failsInBackground()), std::runtime_error);
}

TEST(Task, IsLazyUntilAwaited) {
  bool started = false;
  // The flag is a parameter because parameters are copied into the coroutine's frame, whereas
  // captures stay in the lambda object and could be gone when a lazy body runs.
  auto make = [](bool* flag) -> Task<void> {
    *flag = true;
    co_return;
  };
  Task<void> task = make(&started);
  EXPECT_FALSE(started);
  runTaskToCompletion(std::move(task));
  EXPECT_TRUE(started);
}

Task<bool> awaitsCompleterFilledElsewhere(Completer<int> completer, int* value) {
  *value = co_await completer.task();
  co_return onUiThread();
}

TEST(Completer, CompletedFromAnotherThreadResumesOnUi) {
  Completer<int> completer;
  int value = 0;
  // The thread holds a copy of the completer, and completing that copy completes the original:
  // copies share one result.
  std::thread producer([completer] {
    // The delay makes it likely that the awaiting side is already suspended when the value comes.
    QThread::msleep(20);
    completer.complete(42);
  });
  EXPECT_TRUE(runTaskToCompletion(awaitsCompleterFilledElsewhere(completer, &value)));
  producer.join();
  EXPECT_EQ(value, 42);
}

// Whether the code after an await runs inside the spawn that started it depends on the thread that completed, never
// on how quick that thread was.
TEST(Completer, AResultThereBeforeTheAwaitIsTakenAtOnceOnlyWhenTheUiThreadGaveIt) {
  Completer<int> fromUi;
  fromUi.complete(1);
  int value = 0;
  // The result came from the UI thread, so the await does not suspend and the value is set before
  // spawn returns.
  spawn(awaitsCompleterFilledElsewhere(fromUi, &value));
  EXPECT_EQ(value, 1);

  Completer<int> fromWorker;
  // Joining first ensures that the result is there before the await, so timing cannot explain the
  // difference from the case above.
  std::thread([fromWorker] { fromWorker.complete(2); }).join();
  spawn(awaitsCompleterFilledElsewhere(fromWorker, &value));
  // Still the 1 from the first half: the 2 arrives only once the event loop runs, in the wait
  // below.
  EXPECT_EQ(value, 1) << "went on inside the spawn";
  ASSERT_EVENTUALLY_EQ(value, 2);
}

TEST(Completer, SeveralAwaitersAllGetTheResultAndTheFirstCompletionWins) {
  Completer<QString> completer;
  QString first, second;
  auto await = [](Completer<QString> source, QString* into) -> Task<void> { *into = co_await source.task(); };
  spawn(await(completer, &first));
  spawn(await(completer, &second));
  completer.complete(QStringLiteral("paid"));
  completer.complete(QStringLiteral("ignored"));
  // No wait is needed: completing on the UI thread resumes both awaiters before complete()
  // returns.
  EXPECT_EQ(first, "paid");
  EXPECT_EQ(second, "paid");
}

TEST(Spawn, LogsAnEscapedException) {
  ::testing::internal::CaptureStdout();
  spawn([]() -> Task<void> {
    throw std::runtime_error("printer on fire");
    // Never reached, but it makes the lambda a coroutine; without it the exception would be thrown
    // before spawn was even called.
    co_return;
  }());
  const std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(output.find("Unhandled error in a background task"), std::string::npos);
  EXPECT_NE(output.find("printer on fire"), std::string::npos);
}

Task<void> appendOnWorker(SerialWorker* worker, std::vector<int>* order, int i, int* finished) {
  co_await worker->run([order, i] {
    // Every seventh job is slowed down, so later ones would overtake it if the jobs ran side by
    // side.
    if (i % 7 == 0) QThread::usleep(200);
    order->push_back(i);
  });
  // Runs back on the UI thread, so the counter needs no lock.
  ++*finished;
}

TEST(SerialWorker, RunsJobsInTheOrderTheyStartOnItsOwnThread) {
  SerialWorker worker("test");
  std::vector<int> order;
  int finished = 0;
  // Spawning starts each task at once, so each job is queued before the next.
  for (int i = 0; i < 50; ++i) spawn(appendOnWorker(&worker, &order, i, &finished));
  // This job queues behind the fifty others, so once it has finished, the worker no longer touches
  // the vector and it can be read here.
  bool ranOnWorker = runTaskToCompletion(worker.run([&worker] { return worker.onWorkerThread(); }));
  EXPECT_TRUE(ranOnWorker);
  std::vector<int> expected(50);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(order, expected);
  // The last resumptions may still be waiting in the event loop although the jobs are done, so the
  // counter is polled.
  ASSERT_EVENTUALLY_EQ(finished, 50);
}

// Every task starts when awaited: one made and dropped never runs its job.
struct BackgroundKind {
  const char* name;
  std::function<Task<void>(std::function<void()>)> start;
  // Returns once every job handed over so far has run.
  std::function<void()> drain;
  // GoogleTest finds this function by the argument's type and prints the name instead of the raw
  // bytes.
  friend void PrintTo(const BackgroundKind& c, std::ostream* os) { *os << c.name; }
};

SerialWorker& sharedWorker() {
  static SerialWorker worker("lazy-test");
  return worker;
}

class BackgroundWork : public ::testing::TestWithParam<BackgroundKind> {};

TEST_P(BackgroundWork, StartsWhenAwaitedAndNeverWhenDropped) {
  const BackgroundKind& kind = GetParam();
  // Atomic because the jobs count on other threads.
  std::atomic<int> droppedRuns = 0;
  std::atomic<int> awaitedRuns = 0;
  { Task<void> dropped = kind.start([&droppedRuns] { ++droppedRuns; }); }
  Task<void> awaited = kind.start([&awaitedRuns] { ++awaitedRuns; });
  // Gives a job that had started too early time to finish, so the zero below is not a matter of
  // luck.
  kind.drain();
  EXPECT_EQ(awaitedRuns, 0);
  runTaskToCompletion(std::move(awaited));
  kind.drain();
  EXPECT_EQ(awaitedRuns, 1);
  EXPECT_EQ(droppedRuns, 0);
}

// The pool is drained by waiting for it to go idle, the serial worker by awaiting an empty job
// queued behind the rest.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BackgroundWork,
    ::testing::Values(
        BackgroundKind{"ThreadPool", [](std::function<void()> job) { return runInBackground(std::move(job)); },
                       [] { QThreadPool::globalInstance()->waitForDone(); }},
        BackgroundKind{"SerialWorker", [](std::function<void()> job) { return sharedWorker().run(std::move(job)); },
                       [] { runTaskToCompletion(sharedWorker().run([] {})); }}),
    [](const auto& info) { return std::string(info.param.name); });

Task<int> awaitTwice(Task<int> task) {
  co_await std::move(task);
  // The first await used up the task, so this one finds it empty and throws.
  co_return co_await std::move(task);
}

TEST(Task, AwaitingAnEmptyTaskFailsClearly) {
  Task<int> moved = readyTask(1);
  Task<int> taker = std::move(moved);
  std::vector<std::pair<const char*, Task<int>>> cases;
  cases.emplace_back("default-made", Task<int>());
  cases.emplace_back("moved from", std::move(moved));
  // Nothing fails yet: the body is lazy and its error appears only when the loop runs it.
  cases.emplace_back("awaited before", awaitTwice(readyTask(2)));
  for (auto& [name, task] : cases) {
    try {
      runTaskToCompletion(std::move(task));
      ADD_FAILURE() << name << ": no error";
    } catch (const std::logic_error& error) {
      EXPECT_NE(std::string(error.what()).find("empty task"), std::string::npos) << name << ": " << error.what();
    }
  }
  // The task that took over the moved one still delivers its result.
  EXPECT_EQ(runTaskToCompletion(std::move(taker)), 1);
}

}  // namespace
}  // namespace morvado
