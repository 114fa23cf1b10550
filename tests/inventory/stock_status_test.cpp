/*
 * Turns an item's stock, low-stock level and unlimited switch into a label, two flags, a colour
 * and a displayed quantity, and checks each result. One table of cases sends the same item through
 * the functions, so a boundary that moves in one but not in another shows up under the case's
 * name. A second test checks which colours change with the dark theme.
 */
#include "features/inventory/data/stock_status.h"

#include "support/register_database.h"

#include <gtest/gtest.h>

#include <limits>

namespace morvado {
namespace {

// No level and a level of 0 differ: 0.25 without a level is low, because 10 then applies, while
// 0.5 with level 0.0 is in stock.
Item itemWith(double stock, std::optional<double> threshold, bool unlimited = false, QString unit = "NOS") {
  Item item;
  item.stockQty = stock;
  item.lowStockThreshold = threshold;
  item.unlimitedStock = unlimited;
  item.sellUnit = std::move(unit);
  return item;
}

TEST(StockStatus, FollowsTheLowStockLevelAndTheTrackingSwitch) {
  // NaN compares false with every number, so the last case expects both flags false although the
  // label reads "Out of Stock".
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    Item item;
    const char* label;
    bool low;
    bool out;
    QRgb colour;
    QString shown;
  } cases[] = {
      {"no level, above 10", itemWith(10.5, std::nullopt), "In Stock", false, false, 0xFF38A169, "10.5 nos"},
      {"no level, at 10", itemWith(10, std::nullopt), "Low Stock", true, false, 0xFFED8936, "10 nos"},
      {"just above 0", itemWith(0.25, std::nullopt, false, "KGS"), "Low Stock", true, false, 0xFFED8936, "0.25 kg"},
      {"at 0", itemWith(0, std::nullopt), "Out of Stock", false, true, 0xFFE53E3E, "0 nos"},
      {"below 0", itemWith(-3, std::nullopt), "Out of Stock", false, true, 0xFFE53E3E, "-3 nos"},
      {"level 5, at it", itemWith(5, 5), "Low Stock", true, false, 0xFFED8936, "5 nos"},
      {"level 0, a little in stock", itemWith(0.5, 0.0, false, "KGS"), "In Stock", false, false, 0xFF38A169, "0.5 kg"},
      {"level 0, none in stock", itemWith(0, 0.0), "Out of Stock", false, true, 0xFFE53E3E, "0 nos"},
      {"untracked, below 0", itemWith(-5, std::nullopt, true), "Unlimited", false, false, 0xFF1A227F, "∞"},
      {"stock not a number", itemWith(nan, std::nullopt), "Out of Stock", false, false, 0xFFE53E3E, ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(stockStatusLabel(test.item).toStdString(), test.label);
    EXPECT_EQ(isLowStock(test.item), test.low);
    EXPECT_EQ(isOutOfStock(test.item), test.out);
    EXPECT_EQ(stockStatusColor(test.item, false).rgba(), test.colour);
    // An empty expected text skips this check, as in the NaN case.
    if (!test.shown.isEmpty()) EXPECT_EQ(formatAvailableStock(test.item), test.shown);
  }
}

TEST(StockStatus, UntrackedItemsTakeTheLightPrimaryInTheDarkTheme) {
  EXPECT_EQ(stockStatusColor(itemWith(3, std::nullopt, true), true).rgba(), 0xFF9BA3FFU);
  // A stock of 3 without a level is low, and its orange is the same in both themes.
  EXPECT_EQ(stockStatusColor(itemWith(3, std::nullopt), true).rgba(), 0xFFED8936U);
}

}  // namespace
}  // namespace morvado
