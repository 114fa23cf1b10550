#include "core/utils/background.h"
#include "core/utils/completer.h"
#include "core/utils/run_task.h"
#include "core/utils/task.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace morvado {
namespace {

bool onMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

Task<bool> resumesOnUiAfterWorker(std::thread::id* workerThread) {
  Task<std::thread::id> job = runInBackground([] { return std::this_thread::get_id(); });
  *workerThread = co_await std::move(job);
  co_return onMainThread();
}

TEST(Task, ResumesOnTheUiThreadAfterBackgroundWork) {
  std::thread::id workerThread;
  EXPECT_TRUE(runTaskToCompletion(resumesOnUiAfterWorker(&workerThread)));
  EXPECT_NE(workerThread, std::this_thread::get_id());
}

Task<int> failsInBackground() {
  Task<int> job = runInBackground([]() -> int { throw std::runtime_error("disk gone"); });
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
  co_return onMainThread();
}

TEST(Completer, CompletedFromAnotherThreadResumesOnUi) {
  Completer<int> completer;
  int value = 0;
  std::thread producer([completer] {
    QThread::msleep(20);
    completer.complete(42);
  });
  EXPECT_TRUE(runTaskToCompletion(awaitsCompleterFilledElsewhere(completer, &value)));
  producer.join();
  EXPECT_EQ(value, 42);
}

TEST(Completer, SeveralAwaitersAllGetTheResultAndTheFirstCompletionWins) {
  Completer<QString> completer;
  QString first, second;
  auto await = [](Completer<QString> source, QString* into) -> Task<void> { *into = co_await source.task(); };
  spawn(await(completer, &first));
  spawn(await(completer, &second));
  completer.complete(QStringLiteral("paid"));
  completer.complete(QStringLiteral("ignored"));
  EXPECT_EQ(first, "paid");
  EXPECT_EQ(second, "paid");
}

TEST(Spawn, LogsAnEscapedException) {
  ::testing::internal::CaptureStdout();
  spawn([]() -> Task<void> {
    throw std::runtime_error("printer on fire");
    co_return;
  }());
  const std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(output.find("Unhandled error in a background task"), std::string::npos);
  EXPECT_NE(output.find("printer on fire"), std::string::npos);
}

Task<std::vector<int>> queueOnWorker(SerialWorker* worker) {
  std::vector<int> order;
  std::vector<Task<void>> jobs;
  for (int i = 0; i < 50; ++i) {
    jobs.push_back(worker->run([&order, i] {
      if (i % 7 == 0) QThread::usleep(200);
      order.push_back(i);
    }));
  }
  // The jobs were queued when run() was called; awaiting only collects them.
  for (auto& job : jobs) co_await std::move(job);
  co_return order;
}

TEST(SerialWorker, RunsJobsInArrivalOrderOnItsOwnThread) {
  SerialWorker worker("test");
  std::vector<int> expected(50);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(runTaskToCompletion(queueOnWorker(&worker)), expected);
  bool ranOnWorker = runTaskToCompletion(worker.run([&worker] { return worker.onWorkerThread(); }));
  EXPECT_TRUE(ranOnWorker);
}

Task<int> awaitTwice(Task<int> task) {
  co_await std::move(task);
  co_return co_await std::move(task);
}

TEST(Task, AwaitingAnEmptyTaskFailsClearly) {
  Task<int> moved = readyTask(1);
  Task<int> taker = std::move(moved);
  std::vector<std::pair<const char*, Task<int>>> cases;
  cases.emplace_back("default-made", Task<int>());
  cases.emplace_back("moved from", std::move(moved));
  cases.emplace_back("awaited before", awaitTwice(readyTask(2)));
  for (auto& [name, task] : cases) {
    try {
      runTaskToCompletion(std::move(task));
      ADD_FAILURE() << name << ": no error";
    } catch (const std::logic_error& error) {
      EXPECT_NE(std::string(error.what()).find("empty task"), std::string::npos) << name << ": " << error.what();
    }
  }
  EXPECT_EQ(runTaskToCompletion(std::move(taker)), 1);
}

}  // namespace
}  // namespace morvado
