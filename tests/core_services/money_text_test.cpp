/*
 * Pins the two number helpers to tables of exact results: rounding to two decimals, and the
 * shortest text that reads back as the same double. Amounts that are not finite round to zero but
 * keep a name as text.
 */
#include "core/utils/double_text.h"
#include "core/utils/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace morvado {
namespace {

TEST(RoundMoney, RoundsHalfAwayFromZeroAfterTheNudge) {
  struct Case {
    double amount;
    double expected;
  };
  const Case cases[] = {
      {1.005, 1.01},  // stored as 1.00499…; the nudge makes it the tie a person sees
      {-1.005, -1.01},
      {2.675, 2.68},
      {0.125, 0.13},
      {-0.125, -0.13},
      {10.004, 10.0},
      {1234.5, 1234.5},
      {-0.001, 0.0},
      {std::numeric_limits<double>::quiet_NaN(), 0.0},
      {std::numeric_limits<double>::infinity(), 0.0},
      {-std::numeric_limits<double>::infinity(), 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(roundMoney(c.amount), c.expected) << c.amount;
    // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign bit is checked on its own; -0.001 is the
    // case that could round to a negative zero.
    EXPECT_FALSE(std::signbit(roundMoney(c.amount)) && roundMoney(c.amount) == 0) << "negative zero for " << c.amount;
  }
}

TEST(DoubleToText, ShortestRoundTripWithPointZeroForWholeNumbers) {
  struct Case {
    double value;
    const char* text;
  };
  // 0.1 + 0.2 is a different double from 0.3 and needs all 17 digits. Plain notation still holds
  // at 0.000001, while 1.5e-7 and 1e21 take an exponent.
  const Case cases[] = {
      {125, "125.0"},
      {99.5, "99.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-5, "-5.0"},
      {0, "0.0"},
      {1000000, "1000000.0"},
      {1e21, "1e+21"},
      {1.5e-7, "1.5e-7"},
      {0.000001, "0.000001"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(doubleToText(c.value), QString::fromLatin1(c.text)) << c.text;
}

}  // namespace
}  // namespace morvado
