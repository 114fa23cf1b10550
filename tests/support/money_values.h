// Amounts in tests, written as the receipt shows them, and printed that way when
// an expectation fails:
//
//   EXPECT_EQ(cart.total(), rs("221.40"));
#pragma once

#include "domain/money.h"

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace morvado {

inline Money rs(std::string_view text) {
  const std::optional<Money> money = Money::parse(text);
  if (!money) throw std::invalid_argument("not an amount: " + std::string(text));
  return *money;
}

inline void PrintTo(const Money& money, std::ostream* out) { *out << money.decimalText(); }

}  // namespace morvado
