/*
 * Drives timers and awaited delays on a clock moved by hand, so twelve hours pass without
 * sleeping. The tests schedule work, move time with advance, and compare what ran with times read
 * from the same clock.
 */
#include "core/utils/run_task.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

namespace morvado {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;

TEST(FakeClock, FiresTimersInDueOrderWithTheirOwnTime) {
  FakeClock clock;
  const QDateTime start = clock.now();
  std::vector<std::pair<QString, qint64>> fired;
  auto record = [&](const QString& name) { fired.emplace_back(name, start.msecsTo(clock.now())); };
  Subscription late = clock.singleShot(8s, [&] { record("backup"); });
  Subscription early = clock.singleShot(3s, [&] { record("update"); });
  Subscription probe = clock.periodic(4s, [&] { record("probe"); });

  clock.advance(9s);

  // The probe ticks at 4 s and 8 s; its next tick at 12 s lies past the 9 s advance.
  const std::vector<std::pair<QString, qint64>> expected{
      {"update", 3000}, {"probe", 4000}, {"backup", 8000}, {"probe", 8000}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(start.msecsTo(clock.now()), 9000);
}

TEST(FakeClock, EndedSubscriptionsNeverFire) {
  FakeClock clock;
  int fired = 0;
  Subscription periodic = clock.periodic(1s, [&] { ++fired; });
  {
    // The subscription ends with this scope, before its 500 ms pass; had it fired, the count would
    // be 102.
    Subscription gone = clock.singleShot(500ms, [&] { fired += 100; });
  }
  clock.advance(2s);
  periodic.cancel();
  clock.advance(5s);
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(clock.pendingTimers(), 0);
}

Task<QDateTime> waitTwelveHours(Clock* clock) {
  co_await clock->delay(12h);
  co_return clock->now();
}

TEST(FakeClock, DelaysResumeWithoutSleeping) {
  FakeClock clock;
  const QDateTime start = clock.now();
  std::optional<QDateTime> resumedAt;
  // Pointers are passed as parameters, which the coroutine frame copies; captures would die with
  // the temporary lambda.
  spawn([](Clock* c, std::optional<QDateTime>* into) -> Task<void> {
    *into = co_await waitTwelveHours(c);
  }(&clock, &resumedAt));
  clock.advance(11h);
  EXPECT_FALSE(resumedAt);
  clock.advance(1h);
  ASSERT_TRUE(resumedAt);
  EXPECT_EQ(start.secsTo(*resumedAt), 12 * 3600);
}

}  // namespace
}  // namespace morvado
