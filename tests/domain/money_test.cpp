/*
 * Checks how Money turns rupees, decimal text and ratios into whole paise, and how
 * allocateByLargestRemainder splits a total. Amounts are compared as integer paise, so a result
 * that is one paisa out fails. Ties round away from zero, unusable input is refused, and shares
 * must add up exactly to their total. Hand-worked amounts come first, then random splits that test
 * the sum for many line counts.
 */
#include "domain/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

namespace morvado {
namespace {

TEST(Money, RupeesRoundToThePaisaAsTheRegisterAlwaysHas) {
  struct Case { double rupees; std::int64_t paise; };
  // 1.005 has no exact double, and 1.005 * 100 comes out just under 100.5, so multiplying and
  // rounding plainly would give 100 where 101 is wanted. Negative ties mirror the positive ones:
  // -0.125 gives -13.
  for (const Case& c : std::vector<Case>{{2.675, 268}, {1.005, 101}, {-1.005, -101}, {0.125, 13}, {-0.125, -13},
                                         {1.234999, 123}, {0, 0}, {-0.0, 0}, {199.99, 19999}, {1e12, 100000000000000}}) {
    EXPECT_EQ(Money::fromRupees(c.rupees).paise(), c.paise) << c.rupees;
    EXPECT_EQ(Money::fromPaise(c.paise).rupees(), static_cast<double>(c.paise) / 100) << c.rupees;
  }
  // NaN and the infinities have no paise value, 1e308 overflows a double once multiplied by 100,
  // and 1e14 rupees is finite but beyond the accepted range. The try form reports this as an empty
  // result, the plain form by throwing.
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e308, 1e14}) {
    EXPECT_FALSE(Money::tryFromRupees(bad)) << bad;
    EXPECT_THROW(Money::fromRupees(bad), std::domain_error) << bad;
  }
}

TEST(Money, ParsesOnlyExactDecimalText) {
  struct Case { const char* text; std::optional<std::int64_t> paise; };
  for (const Case& c : std::vector<Case>{{"12", 1200}, {"12.5", 1250}, {"12.50", 1250}, {"-0.05", -5}, {".5", 50},
                                         {"12.", 1200}, {"0", 0}, {"12.505", std::nullopt}, {"1e3", std::nullopt},
                                         {"", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt},
                                         {"1,000", std::nullopt}, {" 5", std::nullopt}, {"5-", std::nullopt},
                                         {"abc8o", std::nullopt}, {"99999999999999999999", std::nullopt}}) {
    std::optional<Money> money = Money::parse(c.text);
    // This must stop the test on a mismatch, because the next line dereferences c.paise whenever
    // money holds a value.
    ASSERT_EQ(money.has_value(), c.paise.has_value()) << c.text;
    if (money) EXPECT_EQ(money->paise(), *c.paise) << c.text;
  }
  EXPECT_EQ(Money::fromPaise(123450).decimalText(), "1234.50");
  // The whole-rupee part of -5 paise is 0, which has no sign, so the minus must come from the full
  // amount.
  EXPECT_EQ(Money::fromPaise(-5).decimalText(), "-0.05");
  EXPECT_EQ(Money::fromPaise(7).decimalText(), "0.07");
}

TEST(Money, RatiosRoundOnceHalfAwayFromZero) {
  // 10.05 x 0.5 kg = 5.025: one rounding gives 5.03.
  EXPECT_EQ(Money::fromPaise(1005).timesRatio(500, 1000).paise(), 503);
  EXPECT_EQ(Money::fromPaise(-1005).timesRatio(500, 1000).paise(), -503);
  EXPECT_EQ(Money::fromPaise(1005).timesRatio(-500, 1000).paise(), -503);
  // 18 % of 212.40 = 38.232 -> 38.23; 5 % of 5.03 = 0.2515 -> 0.25.
  EXPECT_EQ(Money::fromPaise(21240).timesRatio(1800, 10000).paise(), 3823);
  EXPECT_EQ(Money::fromPaise(503).timesRatio(500, 10000).paise(), 25);
  // Products beyond 64 bits stay exact.
  EXPECT_EQ(Money::fromPaise(Money::kMaxPaise).timesRatio(999'999, 1'000'000).paise(), 999'999'000'000'000);
  EXPECT_THROW((void)Money::fromPaise(1).timesRatio(1, 0), std::domain_error);
}

TEST(Money, SharesAddUpToTheTotal) {
  // Three lines of 3.33 with 0.01 off the bill: one line takes the paisa.
  std::vector<Money> lines(3, Money::fromPaise(333));
  // Each line is due a third of a paisa, so all three remainders tie and the first line wins.
  std::vector<Money> shares = allocateByLargestRemainder(Money::fromPaise(1), lines);
  EXPECT_EQ(shares, (std::vector<Money>{Money::fromPaise(1), Money(), Money()}));
  // Lines 600 and 400 share a 100 discount 60 : 40.
  shares = allocateByLargestRemainder(Money::fromPaise(10000), std::vector<Money>{Money::fromPaise(60000),
                                                                                  Money::fromPaise(40000)});
  EXPECT_EQ(shares, (std::vector<Money>{Money::fromPaise(6000), Money::fromPaise(4000)}));
  // Zero weights take nothing unless all are zero; a negative total splits the same way.
  shares = allocateByLargestRemainder(Money::fromPaise(-7), std::vector<Money>{Money(), Money(), Money()});
  EXPECT_EQ(shares, (std::vector<Money>{Money::fromPaise(-3), Money::fromPaise(-2), Money::fromPaise(-2)}));

  // The seed is fixed and the values come from the generator by remainder, so a failing round
  // repeats on the next run.
  std::mt19937_64 random(20261216);
  for (int round = 0; round < 2000; ++round) {
    std::vector<Money> weights(1 + random() % 12);
    for (Money& weight : weights) weight = Money::fromPaise(static_cast<std::int64_t>(random() % 1'000'000));
    // The cast comes before the subtraction, so totals run from -1,000,000 to 999,999 paise
    // instead of wrapping as unsigned numbers.
    const Money total = Money::fromPaise(static_cast<std::int64_t>(random() % 2'000'000) - 1'000'000);
    shares = allocateByLargestRemainder(total, weights);
    EXPECT_EQ(std::accumulate(shares.begin(), shares.end(), Money()), total);
    for (std::size_t i = 0; i < weights.size(); ++i) {
      // When all weights are zero the total is still shared out, so a zero weight must get nothing
      // only if some other weight is not zero.
      if (weights[i].isZero() && std::any_of(weights.begin(), weights.end(), [](Money w) { return !w.isZero(); }))
        EXPECT_TRUE(shares[i].isZero());
    }
  }
}

}  // namespace
}  // namespace morvado
