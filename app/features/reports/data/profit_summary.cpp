/*
 * Turns a filled ProfitSummary into its gross margin.
 */
#include "features/reports/data/profit_summary.h"

namespace morvado {

double ProfitSummary::marginPercent() const {
  const Money base = netSales - returnsNet;
  // Also guards the division: base 200 and cogs 150 give 25.
  if (base <= Money()) return 0;
  return static_cast<double>((base - cogs).paise()) / static_cast<double>(base.paise()) * 100;
}

}  // namespace morvado
