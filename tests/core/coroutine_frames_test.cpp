// What coroutine frames hold is made and destroyed exactly once, also when a
// chain of awaits is freed while suspended.
#include "core/utils/completer.h"
#include "core/utils/run_task.h"
#include "core/utils/task.h"
#include "support/fake_clock.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QEvent>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <utility>

namespace morvado {
namespace {

// Counts the objects alive; one destroyed twice or never made is a fault.
struct Noisy {
  // Tracks objects by address, which tells apart two objects that hold the same value.
  static std::set<const Noisy*>& alive() {
    static std::set<const Noisy*> objects;
    return objects;
  }
  static int faults;

  int value;
  explicit Noisy(int v) : value(v) { enter(); }
  Noisy(const Noisy& other) : value(other.value) { enter(); }
  // A moved-from object stays registered, because its destructor still has to run once.
  Noisy(Noisy&& other) noexcept : value(other.value) { enter(); }
  // Assignment neither starts nor ends an object's life, so the set stays as it is.
  Noisy& operator=(const Noisy&) = default;
  Noisy& operator=(Noisy&&) noexcept = default;
  ~Noisy() {
    // An address not in the set was destroyed before or never constructed, as when a frame copies
    // raw bytes.
    if (alive().erase(this) == 0) ++faults;
  }

 private:
  void enter() {
    // A failed insert means an object was made where another is still alive.
    if (!alive().insert(this).second) ++faults;
  }
};
int Noisy::faults = 0;

class CoroutineFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears what an earlier failed test may have left, so its faults are not counted here.
    Noisy::alive().clear();
    Noisy::faults = 0;
  }
  void expectAllDestroyedOnce() {
    EXPECT_TRUE(Noisy::alive().empty()) << Noisy::alive().size() << " objects still alive";
    EXPECT_EQ(Noisy::faults, 0);
  }
};

struct Options {
  Noisy rows{3};
  QString separator = QStringLiteral(";");
};

// The default argument builds Options from its member initialisers inside the co_await expression:
// 3 rows plus a separator of length 1 gives 4.
Task<int> exportCsv(Options options = {}) { co_return options.rows.value + options.separator.size(); }

struct Wrapped {
  Noisy noisy;
};

Task<int> take(Wrapped wrapped) { co_return wrapped.noisy.value; }

Task<int> awaitBothForms() {
  const int exported = co_await exportCsv();
  const int taken = co_await take(Wrapped(Noisy(4)));
  // 4 from exportCsv and 4 from take give 4 * 10 + 4 = 44.
  co_return exported * 10 + taken;
}

TEST_F(CoroutineFrames, DefaultedAndParenthesisedAggregateArguments) {
  EXPECT_EQ(runTaskToCompletion(awaitBothForms()), 44);
  expectAllDestroyedOnce();
}

// Holds a parameter and a local across the await, so a suspended frame has both kinds to free.
// With 5 awaited it returns 5 + 3 + 2 = 10.
Task<int> child(Noisy held, Task<int> waiting) {
  Noisy local(2);
  const int value = co_await std::move(waiting);
  co_return value + held.value + local.value;
}

// Adds its own 10 and 1 to the child's 10, which makes the expected 21. A broken promise passes
// through the child first, whose objects are destroyed on the way to this catch.
Task<void> parent(Noisy held, Task<int> waiting, QString* outcome) {
  Noisy local(1);
  try {
    const int value = co_await child(Noisy(3), std::move(waiting));
    *outcome = QString::number(value + held.value + local.value);
  } catch (const BrokenPromise&) {
    *outcome = QStringLiteral("broken");
  }
}

struct ChainEnd {
  const char* name;
  bool breakPromise;        // else completed from another thread
  bool discardResumption;   // the posted resumption never arrives
  const char* outcome;
  friend void PrintTo(const ChainEnd& c, std::ostream* os) { *os << c.name; }
};

class SuspendedChain : public CoroutineFrames, public ::testing::WithParamInterface<ChainEnd> {};

TEST_P(SuspendedChain, IsResumedOrFreedWithEverythingItHolds) {
  const ChainEnd& end = GetParam();
  QString outcome;
  // Held in an optional so the test can choose the moment the promise breaks.
  std::optional<Completer<int>> completer(std::in_place);
  spawn(parent(Noisy(10), completer->task(), &outcome));
  // Shows that the chain is suspended with live objects; otherwise the final check would prove
  // little.
  EXPECT_FALSE(Noisy::alive().empty());
  if (end.breakPromise) {
    completer.reset();
  } else {
    std::thread([done = *completer] { done.complete(5); }).join();
  }
  if (end.discardResumption) {
    // Queued calls travel as MetaCall events. Dropping them destroys the pending resumption, which
    // must free parent and child without running them, so outcome stays empty.
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
  } else {
    ASSERT_EVENTUALLY(!outcome.isEmpty());
  }
  EXPECT_EQ(outcome, QString::fromLatin1(end.outcome));
  expectAllDestroyedOnce();
}

INSTANTIATE_TEST_SUITE_P(Ends, SuspendedChain,
                         ::testing::Values(ChainEnd{"Completed", false, false, "21"},
                                           ChainEnd{"CompletedResumptionDiscarded", false, true, ""},
                                           ChainEnd{"Broken", true, false, "broken"},
                                           ChainEnd{"BrokenResumptionDiscarded", true, true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Says on stdout that it is destroyed, for the parent of a child process.
class Farewell {
 public:
  explicit Farewell(const char* text) : text_(text) {}
  // The source gives up its text, so moving the object into a coroutine frame does not print the
  // line early or twice.
  Farewell(Farewell&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  Farewell& operator=(Farewell&&) = delete;
  ~Farewell() {
    if (text_ == nullptr) return;
    std::printf("%s\n", text_);
    // Output to a pipe is buffered, so the line is pushed out at once and does not depend on how
    // the process ends.
    std::fflush(stdout);
  }

 private:
  const char* text_;
};

Task<void> waitOnClock(std::shared_ptr<testing::FakeClock> clock, [[maybe_unused]] Farewell farewell) {
  co_await clock->delay(std::chrono::hours(1));
}

Task<void> waitFor(Task<int> waiting, [[maybe_unused]] Farewell farewell) { co_await std::move(waiting); }

// Ends with tasks still waiting; run by the next test in a child process.
TEST(SuspendedAtExit, ChildEndsWithTasksWaiting) {
  if (qEnvironmentVariableIsEmpty("MORVADO_SUSPENDED_AT_EXIT")) GTEST_SKIP() << "runs only as a child";
  // The frame holds the clock that holds its timer: nothing but the end frees it.
  spawn(waitOnClock(std::make_shared<testing::FakeClock>(), Farewell("freed: waiting on a timer")));
  Completer<int> done;
  spawn(waitFor(done.task(), Farewell("freed: resumption never delivered")));
  // The resumption is posted from another thread, and the test returns without running the event
  // loop, so it is still queued when the application ends.
  std::thread([done] { done.complete(1); }).join();
}

TEST(SuspendedAtExit, TasksStillWaitingAreFreedWhenTheApplicationEnds) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("MORVADO_SUSPENDED_AT_EXIT", "1");
  child.setProcessEnvironment(environment);
  // Runs this same executable again, filtered to the one test that the environment variable
  // unlocks.
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SuspendedAtExit.ChildEndsWithTasksWaiting"});
  ASSERT_TRUE(child.waitForFinished(60'000));
  const QString output = QString::fromUtf8(child.readAllStandardOutput());
  // Under the sanitizers a leak at the end also fails the child.
  EXPECT_EQ(child.exitCode(), 0) << QString::fromUtf8(child.readAllStandardError()).toStdString();
  // Each line comes from a Farewell held in a suspended frame, so seeing it proves that the frame
  // was freed.
  EXPECT_TRUE(output.contains(QStringLiteral("freed: waiting on a timer"))) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("freed: resumption never delivered"))) << output.toStdString();
}

}  // namespace
}  // namespace morvado
