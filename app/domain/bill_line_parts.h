// Each line's part of what a bill charged. A bill discount comes off the lines' totals, and off their tax in
// proportion; spread by largest remainder, the parts add up exactly to the bill's total and tax, so refunding
// every line of a bill refunds what was paid, to the paisa, and the lines' taxes add up to the bill's.
//
//   std::vector<LineCharge> parts = linePartsOfBill(lines, Money::fromPaise(998), billTax);
//   // three lines of 3.33 with 0.01 off the bill: 3.32, 3.33, 3.33
#pragma once

#include "domain/money.h"

#include <span>
#include <vector>

namespace morvado {

struct LineCharge {
  Money total;  // tax included
  Money tax;

  bool operator==(const LineCharge&) const = default;
};

// `lines` as priced before the bill discount. What the bill total is below their sum is spread over the lines by
// their totals, what its tax is below their taxes by their taxes; a bill total or tax above the sum takes nothing
// off (and adds nothing), and a bill without a discount leaves every line its tax.
std::vector<LineCharge> linePartsOfBill(std::span<const LineCharge> lines, Money billTotal, Money billTax);

}  // namespace morvado
