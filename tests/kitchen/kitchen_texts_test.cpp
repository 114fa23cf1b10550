/*
 * Checks the short texts the kitchen reads: quantities, how long a table has been running, and the
 * summary of a ticket.
 */
#include "features/billing/data/cart_lines.h"
#include "features/kitchen/data/kitchen_texts.h"

#include <gtest/gtest.h>

namespace morvado {
namespace {

TEST(KitchenTexts, QuantitiesAreWholeWithoutDecimalsAndOtherwiseExact) {
  // Negative zero must not show a minus sign, and 0.0001 must not turn into 1e-04.
  const std::pair<double, const char*> cases[] = {{2.0, "2"}, {1.5, "1.5"}, {0.25, "0.25"}, {-0.0, "0"}, {1e-4, "0.0001"}};
  for (const auto& [quantity, text] : cases) EXPECT_EQ(kitchenQuantityText(quantity), QString::fromLatin1(text));
}

TEST(KitchenTexts, HowLongATableHasRunCountsWholeMinutes) {
  const QDateTime now(QDate(2026, 12, 15), QTime(13, 0));
  // A start in the future, here by 120 s, reads as just now. Seconds are dropped, not rounded:
  // 7,559 s is 2 h 5 min and 59 s, shown as 5 min.
  const std::pair<qint64, const char*> cases[] = {
      {30, "just now"}, {-120, "just now"}, {59 * 60, "59 min"}, {60 * 60, "1 h 0 min"}, {125 * 60 + 59, "2 h 5 min"}};
  for (const auto& [secondsAgo, text] : cases) {
    EXPECT_EQ(runningSinceText(now.addSecs(-secondsAgo), now), QString::fromUtf8(text)) << secondsAgo;
  }
  EXPECT_EQ(runningSinceText(std::nullopt, now), QString());
}

TEST(KitchenTexts, ATicketSummaryShowsQuantitiesWithoutTheirSign) {
  const std::vector<CartItem> lines{{.item = customCartItem(-1, "Tea", 10), .quantity = -2},
                                    {.item = customCartItem(-1, "Dosa", 60), .quantity = 1.5}};
  EXPECT_EQ(kotSummaryText(lines), QStringLiteral("2× Tea, 1.5× Dosa"));
}

}  // namespace
}  // namespace morvado
