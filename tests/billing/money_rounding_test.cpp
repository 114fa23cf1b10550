// The cart's amounts lean on roundMoney; these are the values its pricing rule fixes.
#include "core/utils/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>

namespace morvado {
namespace {

struct RoundingCase {
  double amount;
  double expected;
};

void expectRounded(std::initializer_list<RoundingCase> cases) {
  for (const RoundingCase& c : cases) {
    const double rounded = roundMoney(c.amount);
    EXPECT_EQ(rounded, c.expected) << std::setprecision(17) << c.amount;
    EXPECT_FALSE(rounded == 0 && std::signbit(rounded)) << "negative zero for " << c.amount;
  }
}

TEST(CartMoneyRounding, CentsHalfAwayFromZero) {
  expectRounded({
      {1.005, 1.01},  // stored just below the half
      {-1.005, -1.01},
      {-0.005, -0.01},
      {2.675, 2.68},
      {0.125, 0.13},
      {-0.125, -0.13},
      {1.234999, 1.23},
      {-0.0, 0.0},
      {std::numeric_limits<double>::quiet_NaN(), 0.0},
      {std::numeric_limits<double>::infinity(), 0.0},
      {-std::numeric_limits<double>::infinity(), 0.0},
  });
}

// The ten-millionth is added to the amount in cents, not to the amount itself:
// 1.0049999 is 100.49999 cents, still below the half after the nudge.
TEST(CartMoneyRounding, NudgeComesAfterScalingToCents) {
  expectRounded({
      {1.0049999, 1.0},
      {-1.0049999, -1.0},
      {1.23499995, 1.23},
      {0.0049999, 0.0},
  });
}

}  // namespace
}  // namespace morvado
