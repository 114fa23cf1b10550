/*
 * Checks the arithmetic under a bill: quantities held as whole thousandths, the messages for
 * amounts that are refused, the total and tax of a line, and the sharing of a bill's discount
 * among its lines. The line tests build on each other's results, as the total from lineAmounts is
 * handed to storedLineTax, which has to find the same tax again. Fixed examples pin the rounding,
 * and a seeded random run covers many prices, quantities and rates.
 */
#include "domain/amount_checks.h"
#include "domain/bill_line_parts.h"
#include "domain/line_amounts.h"
#include "domain/quantity.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace morvado {
namespace {

TEST(Quantity, ReadsThreeDecimalsExactlyAndNothingElse) {
  struct Case { const char* text; std::optional<std::int64_t> thousandths; };
  for (const Case& c : std::vector<Case>{{"2", 2000}, {"0.5", 500}, {"1.25", 1250}, {"0.001", 1}, {"-1", -1000},
                                         {"0.0005", std::nullopt}, {"1e3", std::nullopt}, {"2,5", std::nullopt},
                                         {"", std::nullopt}, {"100000", 100'000'000}, {"100000.001", std::nullopt},
                                         {"abc", std::nullopt}}) {
    const std::optional<Quantity> quantity = Quantity::parse(c.text);
    // Both sides must agree on whether there is a value before either is dereferenced; a refused
    // text gives no value, not zero.
    ASSERT_EQ(quantity.has_value(), c.thousandths.has_value()) << c.text;
    if (quantity) EXPECT_EQ(quantity->thousandths(), *c.thousandths) << c.text;
  }
  // In doubles this sum is slightly above 0.3, yet it counts as exactly 300 thousandths. The
  // clamping conversion always yields a quantity, zero for NaN and the maximum for 1e300, while
  // fromDouble gives none for infinity.
  EXPECT_EQ(Quantity::clampedFromDouble(0.1 + 0.2).thousandths(), 300);
  EXPECT_EQ(Quantity::clampedFromDouble(std::nan("")).thousandths(), 0);
  EXPECT_EQ(Quantity::clampedFromDouble(1e300).thousandths(), Quantity::kMaxThousandths);
  EXPECT_FALSE(Quantity::fromDouble(HUGE_VAL));
}

TEST(AmountChecks, SayWhatTheRegisterDoesNotTake) {
  const QString what = QStringLiteral("The price");
  EXPECT_EQ(priceFault(12.5, what), std::nullopt);
  EXPECT_EQ(priceFault(0, what), std::nullopt);
  // The tiny binary error of this sum is not taken for a third decimal, unlike the real one in
  // 10.005 below.
  EXPECT_EQ(priceFault(0.1 + 0.2, what), std::nullopt);
  EXPECT_EQ(priceFault(-5, what), "The price cannot be below zero");
  EXPECT_EQ(priceFault(1e308, what), "The price cannot be more than 99,999,999.99");
  EXPECT_EQ(priceFault(HUGE_VAL, what), "The price is not a number");
  EXPECT_EQ(priceFault(10.005, what), "The price can have at most two decimals");
  // Zero is fine as a price but not as a quantity.
  EXPECT_EQ(quantityFault(0, what), "The price must be above zero");
  EXPECT_EQ(quantityFault(0.0005, what), "The price can have at most three decimals");
  EXPECT_EQ(percentFault(150, what), "The price must be between 0 and 100");
  EXPECT_EQ(percentFault(12.5, what), std::nullopt);
}

LinePricing pricing(const char* price, std::int64_t thousandths, std::int64_t rateBasisPoints, bool included) {
  return {.unitPrice = rs(price),
          .quantity = Quantity::fromThousandths(thousandths),
          .taxRate = Percent::fromBasisPoints(rateBasisPoints),
          .priceIncludesTax = included};
}

TEST(LineAmounts, AStoredLinesTaxIsTheTaxItWasPricedWith) {
  // 0.5 kg at 10.05 with 5 % on top: the gross of 5.025 is taxed 0.25, not the 0.26 of its rounded total.
  const LinePricing weighed = pricing("10.05", 500, 500, false);
  // 5 % of 5.025 is 0.25125, which rounds to 0.25, and 5.27625 with the tax rounds to 5.28.
  const LineAmounts amounts = lineAmounts(weighed);
  EXPECT_EQ(amounts.total, rs("5.28"));
  EXPECT_EQ(amounts.tax, rs("0.25"));
  EXPECT_EQ(storedLineTax(weighed, amounts.total), rs("0.25"));

  std::mt19937 random(7);
  // Seven rates against two tax modes: as 7 and 2 share no factor, any 14 lines in a row meet
  // every pairing once.
  for (int line = 0; line < 20000; ++line) {
    const LinePricing priced{.unitPrice = Money::fromPaise(std::uniform_int_distribution<std::int64_t>(1, 999999)(random)),
                             .quantity = Quantity::fromThousandths(std::uniform_int_distribution<std::int64_t>(1, 20000)(random)),
                             .taxRate = Percent::fromBasisPoints(std::vector<std::int64_t>{0, 25, 300, 500, 1200, 1800, 2800}[line % 7]),
                             .priceIncludesTax = line % 2 == 0};
    const LineAmounts expected = lineAmounts(priced);
    LinePricing asStored = priced;
    // With the flag cleared, only the total can tell the two modes apart: 100 at 18 % comes to 100
    // with the tax inside and 118 with it on top.
    asStored.priceIncludesTax = false;  // a stored line does not say
    ASSERT_EQ(storedLineTax(asStored, expected.total), expected.tax) << line;
  }
}

TEST(BillLineParts, TheLinesPartsAddUpToTheBillAndKeepTheirTaxWithoutADiscount) {
  const std::vector<LineCharge> lines{{rs("212.40"), rs("32.40")}, {rs("59"), rs("9")}};
  // The lines come to 271.40 with 41.40 of tax, so the bill is 50 lower. Its tax shrinks in
  // proportion, 41.40 * 221.40 / 271.40 = 33.77, and the parts must meet both sums to the paisa.
  const std::vector<LineCharge> discounted = linePartsOfBill(lines, rs("221.40"), rs("33.77"));
  EXPECT_EQ(discounted[0].total + discounted[1].total, rs("221.40"));
  EXPECT_EQ(discounted[0].tax + discounted[1].tax, rs("33.77"));
  // A bill that states no tax but gives no discount leaves each line its own tax.
  EXPECT_EQ(linePartsOfBill(lines, rs("271.40"), Money()), lines);
  // Nor does a bill above its lines add to them.
  EXPECT_EQ(linePartsOfBill(lines, rs("300"), rs("50")), lines);
}

}  // namespace
}  // namespace morvado
