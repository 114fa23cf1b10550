/*
 * Checks that a time-limited task yields false once a fake clock reaches the limit, and that an
 * error thrown earlier reaches the caller.
 */
#include "core/utils/completer.h"
#include "core/utils/run_task.h"
#include "core/utils/time_limit.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace morvado {
namespace {

using namespace std::chrono_literals;

Task<void> never(Completer<void> gate) { co_await gate.task(); }

TEST(CompletesWithin, GivesUpAtTheLimitAndCarriesAnEarlierError) {
  auto clock = std::make_shared<testing::FakeClock>();
  Completer<void> gate;
  std::optional<bool> finished;
  // The lambda captures nothing and takes parameters instead: those are kept in the coroutine's
  // frame, while captures would die with the temporary lambda at the first suspension.
  spawn([](Task<void> slow, std::shared_ptr<Clock> c, std::optional<bool>* into) -> Task<void> {
    *into = co_await completesWithin(std::move(slow), c, 20s);
  }(never(gate), clock, &finished));
  clock->advance(19s);
  EXPECT_FALSE(finished);
  clock->advance(1s);
  EXPECT_EQ(finished, false);
  gate.complete();  // finishing late is harmless

  auto failing = []() -> Task<void> {
    throw std::runtime_error("pictures folder missing");
    co_return;
  };
  EXPECT_THROW(runTaskToCompletion(completesWithin(failing(), clock, 20s)), std::runtime_error);
}

}  // namespace
}  // namespace morvado
