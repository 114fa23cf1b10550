/*
 * Checks an estimate draft first in memory and then through the quotation repository. The draft
 * cases fill an EstimateDraft from a cart, from catalogue items or from custom lines and compare
 * its lines and totals, with amounts in paise. The store cases turn a draft into a quotation,
 * insert it and read it back, then follow it as it is listed, marked as converted or deleted.
 * Converting comes before the attempt to delete, because a converted estimate has to survive that
 * call.
 */
#include "features/quotations/data/estimate_draft.h"

#include "features/billing/data/cart_lines.h"
#include "support/register_database.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

Item catalogueItem(std::int64_t id, double price, double taxPercent, double discountPercent = 0) {
  Item item;
  item.id = id;
  item.name = QStringLiteral("Item %1").arg(id);
  item.price = price;
  item.taxPercent = taxPercent;
  item.discountPercent = discountPercent;
  item.categoryId = 3;
  item.sellUnit = QStringLiteral("NOS");
  return item;
}

// One row of the totals table. The percentage belongs to the item and the order discount to the
// whole cart; the other amounts are the expected results in paise, so 23'600 is 236.00.
struct DraftTotalsCase {
  const char* name;
  double discountPercent;
  std::int64_t orderDiscountPaise;
  std::int64_t subtotal, tax, totalDiscount, total;
};

TEST(EstimateDraftTotals, PricedLikeABillWithTaxOnTop) {
  const DraftTotalsCase cases[] = {
      {"plain", 0, 0, 20'000, 3'600, 0, 23'600},
      {"order discount from the cart", 0, 2'360, 20'000, 3'240, 2'000, 21'240},
      {"item discount", 10, 0, 20'000, 3'240, 2'000, 21'240},
      {"order discount past the total", 0, 30'000, 20'000, 0, 20'000, 0},
  };
  for (const DraftTotalsCase& row : cases) {
    BillingState cart{.items = {{.item = catalogueItem(5, 100, 18, row.discountPercent), .quantity = 2}},
                      .discount = Money::fromPaise(row.orderDiscountPaise)};
    EstimateDraft draft;
    draft.copyCart(cart);
    const EstimateDraftTotals totals = draft.totals();
    EXPECT_EQ(totals.subtotal(), Money::fromPaise(row.subtotal)) << row.name;
    EXPECT_EQ(totals.taxAmount(), Money::fromPaise(row.tax)) << row.name;
    EXPECT_EQ(totals.totalDiscount(), Money::fromPaise(row.totalDiscount)) << row.name;
    EXPECT_EQ(totals.total(), Money::fromPaise(row.total)) << row.name;
  }
}

TEST(EstimateDraftTotals, CartLineWithTaxInsideGetsItsTaxOnTopOnTheEstimate) {
  EstimateDraft draft;
  // The cart would sell this line for 118.00 with the tax inside. Copying clears that flag, so the
  // 18 % is added to the same price: 118.00 + 21.24 = 139.24.
  draft.copyCart({.items = {{.item = catalogueItem(5, 118, 18), .quantity = 1, .priceIncludesTax = true}}});
  ASSERT_EQ(draft.lines().size(), 1u);
  EXPECT_FALSE(draft.lines()[0].priceIncludesTax);
  EXPECT_EQ(draft.totals().total(), Money::fromPaise(13'924));
}

TEST(EstimateDraftTotals, LinesMergeCountDownAndGoAtZero) {
  EstimateDraft draft;
  draft.setCustomCategory(3);
  const Item tea = catalogueItem(5, 10, 5);
  for (int press = 0; press < 3; ++press) draft.addItem(tea);
  draft.addCustomLine({.name = QStringLiteral("Fitting"), .price = 250, .quantity = 2, .taxPercent = 18});
  // Same name and price as the line before, yet it stays a line of its own: custom lines get the
  // ids -1, -2 and so on, while the three presses of the catalogue item end up in one line.
  draft.addCustomLine({.name = QStringLiteral("Fitting"), .price = 250, .quantity = 1});
  ASSERT_EQ(draft.lines().size(), 3u);
  EXPECT_EQ(draft.lines()[0].quantity, 3);
  EXPECT_EQ(draft.lines()[1].item.id, -1);
  EXPECT_EQ(draft.lines()[2].item.id, -2);
  EXPECT_EQ(draft.lines()[1].item.categoryId, 3);
  EXPECT_TRUE(isCustomCartLine(draft.lines()[2]));

  // Removed from the back, because a line set to zero goes at once and the lines after it would
  // move down an index.
  draft.setQuantity(2, 0);
  draft.setQuantity(1, 0);
  draft.setQuantity(0, 0);
  EXPECT_TRUE(draft.lines().empty());
  EXPECT_EQ(draft.totals().total(), Money());
  EXPECT_EQ(draft.totals().subtotal(), Money());
}

TEST(EstimateDraftTotals, EmptyCartCopiesNothing) {
  EstimateDraft draft;
  draft.addItem(catalogueItem(5, 10, 0));
  // An empty cart neither adds to the draft nor clears it: the line added before stays.
  draft.copyCart({});
  EXPECT_EQ(draft.lines().size(), 1u);
}

class EstimateStoreTest : public RegisterDatabaseTest {
 protected:
  QuotationRepository estimates{*db};
};

TEST_F(EstimateStoreTest, DraftIsStoredWholeListedWhileOpenAndDeletedWithItsLines) {
  const std::int64_t rice = addItem({.name = "Rice"});
  EstimateDraft draft;
  draft.copyCart({.items = {{.item = catalogueItem(rice, 100, 18), .quantity = 2}}, .discount = Money::fromPaise(2'360)});
  draft.addCustomLine({.name = QStringLiteral("Fitting"), .price = 250.5, .quantity = 1, .taxPercent = 5});
  const std::int64_t id = await(estimates.insertQuotation(draft.toQuotation(
      QStringLiteral("Wedding order"), QStringLiteral("Asha"), std::nullopt, QDateTime(QDate(2026, 1, 1), QTime()))));

  const std::optional<QuotationWithItems> stored = await(estimates.getQuotationWithItems(id));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->quotation.totalAmount, draft.totals().total().rupees());
  EXPECT_EQ(stored->quotation.discountAmount, draft.totals().totalDiscount().rupees());
  EXPECT_EQ(stored->quotation.customerPhone, std::nullopt);
  EXPECT_EQ(stored->quotation.customerId, std::nullopt);
  ASSERT_EQ(stored->items.size(), 2u);
  EXPECT_EQ(stored->items[0].itemId, rice);
  // The line keeps its own total, 2 × 100 plus 18 %; the order discount of 23.60 is not taken off
  // it.
  EXPECT_EQ(stored->items[0].total, 236);
  // A custom line has a negative id in the draft and is stored with no item id, so its name, price
  // and tax have to come from the stored row itself.
  EXPECT_EQ(stored->items[1].itemId, std::nullopt);
  EXPECT_EQ(stored->items[1].itemName, "Fitting");
  EXPECT_EQ(stored->items[1].itemPrice, 250.5);
  EXPECT_EQ(stored->items[1].taxPercent, 5);

  // Past its validity it is still open; once billed it leaves the list and stays.
  const std::int64_t other = await(estimates.insertQuotation({.title = QStringLiteral("Other")}));
  EXPECT_EQ(await(estimates.listOpenQuotations()).size(), 2u);
  EXPECT_TRUE(await(estimates.markConverted(id, 41)));
  const std::vector<Quotation> open = await(estimates.listOpenQuotations());
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].id, other);
  // Deleting a converted estimate is no error and has no effect; the next line still finds it with
  // its bill id.
  await(estimates.deleteOpen(id));
  EXPECT_EQ(await(estimates.getQuotationWithItems(id))->quotation.convertedBillId, 41);

  await(estimates.deleteOpen(other));
  EXPECT_FALSE(await(estimates.getQuotationWithItems(other)));
  // These two rows belong to the converted estimate; the deleted one was stored without lines.
  EXPECT_EQ(countRows(QStringLiteral("quotation_items")), 2);
}

TEST_F(EstimateStoreTest, OverlongTitleStoresNothing) {
  // The quotation carries a valid line as well, so the counts below show that a refused title
  // leaves neither a quotation nor a line without one.
  EXPECT_ANY_THROW(await(estimates.insertQuotation(
      {.title = QString(201, QLatin1Char('t')), .lines = {{.name = QStringLiteral("Fitting"), .quantity = 1}}})));
  EXPECT_EQ(countRows(QStringLiteral("quotations")), 0);
  EXPECT_EQ(countRows(QStringLiteral("quotation_items")), 0);
}

}  // namespace
}  // namespace morvado::testing
