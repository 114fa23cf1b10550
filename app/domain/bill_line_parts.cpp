/*
 * Sums the lines, takes what the bill charged less as the discount, and spreads total and tax
 * separately, each weighted by its own column.
 */
#include "domain/bill_line_parts.h"

namespace morvado {

std::vector<LineCharge> linePartsOfBill(std::span<const LineCharge> lines, Money billTotal, Money billTax) {
  std::vector<Money> totals;
  std::vector<Money> taxes;
  totals.reserve(lines.size());
  taxes.reserve(lines.size());
  Money totalSum;
  Money taxSum;
  for (const LineCharge& line : lines) {
    totals.push_back(line.total);
    taxes.push_back(line.tax);
    totalSum += line.total;
    taxSum += line.tax;
  }
  // Held at zero, so a bill total above the lines' sum adds nothing to them.
  const Money discount = max(totalSum - billTotal, Money());
  // Without a bill discount the lines keep their whole tax, whatever tax the bill states.
  const Money taxDiscount = discount.isZero() ? Money() : max(taxSum - billTax, Money());
  // With totals of 100 and 200 paise and a bill of 270, the 30 off splits into 10 and 20.
  const std::vector<Money> totalOff = allocateByLargestRemainder(discount, totals);
  const std::vector<Money> taxOff = allocateByLargestRemainder(taxDiscount, taxes);
  std::vector<LineCharge> parts;
  parts.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    parts.push_back({.total = lines[i].total - totalOff[i], .tax = lines[i].tax - taxOff[i]});
  }
  return parts;
}

}  // namespace morvado
