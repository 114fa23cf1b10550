/*
 * Merges per-code sums in whole units and turns them into report rows, dividing only at the end.
 */
#include "features/reports/data/hsn_sums.h"

#include <algorithm>

namespace morvado {

void addHsnSums(HsnSums& sums, const HsnSums& more) {
  for (auto code = more.cbegin(); code != more.cend(); ++code) {
    // A code not yet in sums starts here from zero.
    HsnCodeSums& into = sums[code.key()];
    into.quantity += code->quantity;
    into.taxable += code->taxable;
    into.tax += code->tax;
    into.value += code->value;
    into.rates += code->rates;
    into.lines += code->lines;
  }
}

std::vector<HsnSummaryRow> hsnSummaryRows(const HsnSums& sums) {
  std::vector<HsnSummaryRow> rows;
  rows.reserve(static_cast<std::size_t>(sums.size()));
  for (auto code = sums.cbegin(); code != sums.cend(); ++code) {
    // The rate is the plain average over the lines: 5% and 18% are 23000 over 2 lines, so 11.5.
    // Each code needs at least one line, or this divides by zero.
    rows.push_back({code.key(), static_cast<double>(code->quantity) / 1000.0, code->taxable, code->tax, code->value,
                    static_cast<double>(code->rates) / (1000.0 * static_cast<double>(code->lines))});
  }
  // QHash has no fixed order, so ties are settled by code.
  std::sort(rows.begin(), rows.end(), [](const HsnSummaryRow& a, const HsnSummaryRow& b) {
    if (a.finalTotal != b.finalTotal) return a.finalTotal > b.finalTotal;
    return a.hsnCode < b.hsnCode;
  });
  return rows;
}

}  // namespace morvado
