/*
 * Checks how an amount becomes text and which currency symbols the app accepts. An amount is
 * rounded to two decimals and put behind its symbol, which the total-only setting drops from
 * amounts that are not totals. The list tests pin the order of the symbols and the rule that turns
 * a saved value outside the list into the dollar.
 */
#include "core/utils/currency.h"

#include <gtest/gtest.h>

#include <limits>

namespace morvado {
namespace {

struct FormatCase {
  const char* symbol;
  double amount;
  CurrencyFormatFlags flags;
  const char* expected;
};

class CurrencyFormatting : public ::testing::TestWithParam<FormatCase> {};

TEST_P(CurrencyFormatting, WritesTheAmountAfterTheSymbol) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(formatCurrencyAmount(QString::fromUtf8(c.symbol), c.amount, c.flags), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CurrencyFormatting,
    ::testing::Values(FormatCase{"₹", 1234.5, {}, "₹1234.50"},
                      FormatCase{"₹", 1234.5, {.totalOnly = true}, "1234.50"},
                      FormatCase{"₹", 1234.5, {.isTotal = true, .totalOnly = true}, "₹1234.50"},
                      FormatCase{"₹", 1234.5, {.isTotal = true}, "₹1234.50"},
                      FormatCase{"$", -5, {}, "$-5.00"},
                      FormatCase{"RM", 12, {}, "RM12.00"},
                      FormatCase{"$", 0.125, {}, "$0.13"},     // an exact tie: away from zero
                      FormatCase{"$", -0.125, {}, "$-0.13"},
                      FormatCase{"$", 2.5, {}, "$2.50"},
                      FormatCase{"$", 0.375, {}, "$0.38"},
                      FormatCase{"$", 1.005, {}, "$1.00"},     // just below the tie as a double
                      FormatCase{"$", 2.675, {}, "$2.67"},
                      FormatCase{"$", 9.995, {}, "$9.99"},
                      FormatCase{"$", 99.875, {}, "$99.88"},
                      FormatCase{"$", 999.995, {}, "$1000.00"},
                      FormatCase{"Rp", 1234567.125, {}, "Rp1234567.13"},
                      FormatCase{"$", 1e15, {}, "$1000000000000000.00"},
                      FormatCase{"$", -0.004, {}, "$0.00"},   // nothing left to be negative
                      FormatCase{"$", 0, {}, "$0.00"}));

TEST(CurrencyFormatting, NonFiniteAmountsKeepTheirText) {
  EXPECT_EQ(formatAmountDecimals(std::numeric_limits<double>::quiet_NaN()), "NaN");
  // The symbol is still put in front, but no decimals are added to a value that has none.
  EXPECT_EQ(formatCurrencyAmount("$", std::numeric_limits<double>::infinity()), "$Infinity");
  EXPECT_EQ(formatAmountDecimals(-std::numeric_limits<double>::infinity()), "-Infinity");
}

TEST(CurrencyFormatter, FormatsWithItsSymbolAndTotalOnlyFlag) {
  // The second member is the total-only setting; the second argument of format() says whether this
  // amount is a total, and leaving it out means it is not.
  const CurrencyFormatter shop{QStringLiteral("₹"), true};
  EXPECT_EQ(shop.format(99.5), "99.50");
  EXPECT_EQ(shop.format(99.5, true), "₹99.50");
}

TEST(CurrencyList, HoldsTheNineSymbolsInOrder) {
  QStringList symbols;
  for (const auto& [symbol, label] : supportedCurrencies()) symbols << symbol;
  EXPECT_EQ(symbols, QStringList({"$", "₹", "€", "£", "¥", "₱", "RM", "Rp", "R"}));
  // Pins the pairing of symbol and label by position, so moving an entry breaks this line as well
  // as the list above.
  EXPECT_EQ(supportedCurrencies()[1].second, "INR - Indian Rupee");
}

// The match is exact: "Rp" is kept while "rp" becomes the dollar. "INR" does too, since it appears
// in a label but is not a symbol.
TEST(CurrencyList, SavedSymbolsOutsideTheListReadAsDollar) {
  EXPECT_EQ(currencySymbolFromSaved(QStringLiteral("₹")), "₹");
  EXPECT_EQ(currencySymbolFromSaved(QStringLiteral("Rp")), "Rp");
  EXPECT_EQ(currencySymbolFromSaved(QStringLiteral("rp")), "$");
  EXPECT_EQ(currencySymbolFromSaved(QStringLiteral("")), "$");
  EXPECT_EQ(currencySymbolFromSaved(std::nullopt), "$");
  EXPECT_EQ(currencySymbolFromSaved(QStringLiteral("INR")), "$");
}

}  // namespace
}  // namespace morvado
