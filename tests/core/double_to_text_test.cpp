/*
 * Compares doubles with their expected text in one table, from whole numbers and rounding residue
 * to exponents, NaN and infinity.
 */
#include "core/utils/double_to_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace morvado {
namespace {

TEST(DoubleToText, GivesTheShortestDigitsThatReadBackWithADecimalOnWholeNumbers) {
  const std::vector<std::pair<double, const char*>> cases{
      {0.0, "0.0"},         {500.0, "500.0"},      {12.5, "12.5"},
      {0.1 + 0.2, "0.30000000000000004"},          {100000.0, "100000.0"},
      {-3.0, "-3.0"},       {1e21, "1e+21"},       {1.5e-7, "1.5e-07"},
      {123456789.125, "123456789.125"},            {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
  };
  // Converting to std::string makes the check compare characters; two char pointers would be
  // compared by address.
  for (const auto& [value, text] : cases) EXPECT_EQ(doubleToText(value).toStdString(), text) << value;
}

}  // namespace
}  // namespace morvado
