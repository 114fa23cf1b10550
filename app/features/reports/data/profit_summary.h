// The profit and loss of a range and the stock figures of the catalogue (BillStorageQueries), in whole paise.
#pragma once

#include "domain/money.h"

#include <cstdint>

namespace morvado {

struct ProfitSummary {
  Money netSales;  // totals less tax of the counted bills, after every discount
  std::int64_t billCount = 0;
  Money cogs;                // cost of the lines sold less the cost of the goods returned
  Money returnsNet;          // refunds less their tax
  Money expenses;            // dated expenses; recurring templates never count, their copies do
  std::int64_t missing = 0;  // sold lines without a cost price (counted at 0)

  Money netProfit() const { return netSales - returnsNet - cogs - expenses; }
  // The gross margin in percent of net sales less returns; 0 when that is 0 or less. Expenses do not enter it.
  double marginPercent() const;

  bool operator==(const ProfitSummary&) const = default;
};

struct InventoryTotals {
  std::int64_t lowStockCount = 0;
  std::int64_t outOfStockCount = 0;
  std::int64_t totalItems = 0;
  Money totalValuation;  // stock above 0 at the selling price

  bool operator==(const InventoryTotals&) const = default;
};

}  // namespace morvado
