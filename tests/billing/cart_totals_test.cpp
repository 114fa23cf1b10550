/*
 * Pins the cart's arithmetic and the helpers that build, copy and merge its lines, all in memory
 * with no database or controller. Line values go through lineOf() into cart items; a billing state
 * then sums them, limits the bill discount and works out tax and total. Expected amounts are
 * written as decimal strings and compared exactly as money, so a difference of one paisa fails.
 * The remaining tests cover which fields survive a copy, which lines count as the same, and how
 * add-ons and typed lines become items.
 */
#include "features/billing/data/billing_state.h"
#include "features/billing/data/cart_lines.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

#include <cmath>

namespace morvado {
namespace {

// Many cases fill this by position, so the order of the fields matters: {40, 3, 5, false, 50, 15}
// is price 40, quantity 3, 5 % tax on top, 50 % off and 15 off per unit.
struct LineValues {
  double price;
  double quantity;
  double taxPercent;
  bool priceIncludesTax;
  double discountPercent = 0;
  double discountAmount = 0;
};

// Discounts belong to the item, while quantity and the tax flag belong to the cart line. The
// default id of 0 makes a typed line, which never merges with another.
CartItem lineOf(const LineValues& values, std::int64_t id = 0, const QString& name = QStringLiteral("Line")) {
  Item item = customCartItem(id, name, values.price, values.taxPercent);
  item.discountPercent = values.discountPercent;
  item.discountAmount = values.discountAmount;
  return CartItem{.item = item, .quantity = values.quantity, .priceIncludesTax = values.priceIncludesTax};
}

// Line A: 100 × 2, 18 % on top, 10 % off. Line B: 59, 18 % included.
std::vector<CartItem> workedExampleLines() {
  return {lineOf({.price = 100, .quantity = 2, .taxPercent = 18, .priceIncludesTax = false, .discountPercent = 10}),
          lineOf({.price = 59, .quantity = 1, .taxPercent = 18, .priceIncludesTax = true})};
}

// Line A is 200 − 20 = 180 plus 32.40 tax; line B is 59 with 9 tax inside, so the items total
// 271.40 with 41.40 tax. A discount of 50 scales the tax: 41.40 × 221.40 / 271.40 = 33.77. The
// total discount leaves out the 7.63 of tax saved: 20 + 50 − 7.63 = 62.37.
TEST(CartTotals, WorkedExampleAtThreeBillDiscounts) {
  struct Case {
    const char* discount;
    const char* appliedDiscount;
    const char* taxAmount;
    const char* totalDiscount;
    const char* total;
  };
  const Case cases[] = {
      {"50", "50", "33.77", "62.37", "221.40"},  // the discount takes its share of the tax off
      {"0", "0", "41.40", "20", "271.40"},
      {"1000", "271.40", "0", "250", "0"},  // clamped to the items total
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.discount);
    const BillingState cart{.items = workedExampleLines(), .discount = rs(c.discount)};
    EXPECT_EQ(cart.itemsTotal(), rs("271.40"));
    EXPECT_EQ(cart.appliedDiscount(), rs(c.appliedDiscount));
    EXPECT_EQ(cart.taxAmount(), rs(c.taxAmount));
    EXPECT_EQ(cart.itemDiscountsTotal(), rs("20"));
    EXPECT_EQ(cart.totalDiscount(), rs(c.totalDiscount));
    EXPECT_EQ(cart.total(), rs(c.total));
    // The subtotal is before tax and all discounts, 200 + 50, and so is the same in each case.
    // Subtotal − total discount + tax gives the total: 250 − 62.37 + 33.77 = 221.40.
    EXPECT_EQ(cart.subtotal(), rs("250"));
  }
}

// The discount comes off the gross first and the tax is worked out on what remains. A per-unit
// amount is multiplied by the quantity: 15 × 3 = 45 off 120 leaves 75, plus 3.75 tax is 78.75, and
// the 50 % is ignored. Included tax is extracted from the discounted price: 118 − 18 = 100, of
// which 100 × 18 / 118 = 15.25 is tax.
TEST(CartTotals, LinePrices) {
  struct Case {
    const char* what;
    LineValues line;
    const char* itemDiscount;
    const char* total;
    const char* itemTax;
  };
  // The rounding cases sit on half a paisa. 10.05 × 0.5 = 5.025, with 5 % on top 5.27625, gives
  // 5.28. 2.675 is stored as a double slightly below the half and must still give 2.68. 0.15 × 0.5
  // = 0.075 is shown as a discount of 0.08 when all of it is taken off, yet the total has to be
  // exactly 0, with no stray paisa from mixing rounded and unrounded values.
  const Case cases[] = {
      {"tax on top, percent off", {100, 2, 18, false, 10}, "20", "212.40", "32.40"},
      {"tax included", {59, 1, 18, true}, "0", "59", "9"},
      {"per-unit amount wins over the percent", {40, 3, 5, false, 50, 15}, "45", "78.75", "3.75"},
      {"discount above the gross is clamped", {10, 2, 0, false, 0, 30}, "20", "0", "0"},
      {"percent above 100 counts as 100", {10, 1, 0, false, 150}, "10", "0", "0"},
      {"negative percent counts as 0", {10, 1, 0, false, -20}, "0", "10", "0"},
      {"included tax backed out of the discounted price", {118, 1, 18, true, 0, 18}, "18", "100", "15.25"},
      {"negative quantity: no discount, negative total", {50, -2, 18, false, 10}, "0", "-118", "-18"},
      {"a weighed line rounds once", {10.05, 0.5, 5, false}, "0", "5.28", "0.25"},
      {"a weighed line, tax included", {10.05, 0.5, 5, true}, "0", "5.03", "0.24"},
      {"halves round away from zero", {2.675, 1, 0, false}, "0", "2.68", "0"},
      {"a quarter percent", {1000, 1, 0.25, false}, "0", "1002.50", "2.50"},
      {"tax rate 0 included", {59, 1, 0, true}, "0", "59", "0"},
      {"a whole discount of a half-paisa gross leaves nothing", {0.15, 0.5, 18, false, 100}, "0.08", "0", "0"},
      {"the same, tax included", {0.15, 0.5, 18, true, 100}, "0.08", "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CartItem line = lineOf(c.line);
    EXPECT_EQ(line.itemDiscount(), rs(c.itemDiscount));
    EXPECT_EQ(line.total(), rs(c.total));
    EXPECT_EQ(line.itemTax(), rs(c.itemTax));
  }
}

TEST(CartTotals, ValuesNoRegisterTakesArePricedWithinItsLimits) {
  // Checkout refuses these; until then the cart shows something and never overflows.
  for (double price : {1e308, HUGE_VAL, -HUGE_VAL, std::nan("")}) {
    // 1e308 × 10 is beyond the range of a double and becomes infinite, so the limit has to be
    // applied before the value is turned into whole paise.
    const CartItem line = lineOf({price, 10, 18, false});
    EXPECT_LE(line.total().paise(), Money::kMaxPaise) << price;
  }
  // NaN compares false with everything, so a plain range clamp would not be enough to catch it. It
  // has to end up as zero.
  EXPECT_EQ(lineOf({std::nan(""), 1, 0, false}).total(), Money());
}

TEST(CartTotals, TheBillDiscountSpreadOverTheLinesAddsUpToIt) {
  // Three lines of 3.33 with 0.01 off the bill: 9.98 paid, and the lines' parts add up to 9.98.
  const BillingState cart{.items = {lineOf({3.33, 1, 18, true}), lineOf({3.33, 1, 18, true}), lineOf({3.33, 1, 18, true})},
                          .discount = rs("0.01")};
  // Rounding each line on its own would give 3 × 3.33 = 9.99, one paisa more than is paid. The
  // missing paisa has to be taken from one line, here the first, which becomes 3.32.
  EXPECT_EQ(cart.total(), rs("9.98"));
  const std::vector<LineCharge> parts = cart.lineParts();
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].total + parts[1].total + parts[2].total, cart.total());
  // The tax parts follow the same rule: they add up to the bill's tax and are not rounded
  // independently.
  EXPECT_EQ(parts[0].tax + parts[1].tax + parts[2].tax, cart.taxAmount());
  EXPECT_EQ(parts[0].total, rs("3.32"));  // ties go to the first line
  EXPECT_EQ(parts[1].total, rs("3.33"));

  // The same with unequal lines and mixed tax modes. The sums are pinned here, not the split
  // between the lines.
  const BillingState worked{.items = workedExampleLines(), .discount = rs("50")};
  const std::vector<LineCharge> workedParts = worked.lineParts();
  EXPECT_EQ(workedParts[0].total + workedParts[1].total, rs("221.40"));
  EXPECT_EQ(workedParts[0].tax + workedParts[1].tax, rs("33.77"));
}

TEST(CartTotals, EmptyNegativeAndReturnedCarts) {
  // With no lines the items total is 0, so an amount scaled by that total must not divide by it.
  const BillingState empty;
  for (Money amount : {empty.itemsTotal(), empty.appliedDiscount(), empty.itemDiscountsTotal(), empty.taxAmount(),
                       empty.totalDiscount(), empty.subtotal(), empty.total()}) {
    EXPECT_EQ(amount, Money());
  }
  EXPECT_EQ(empty.totalQuantity(), 0);
  EXPECT_TRUE(empty.lineParts().empty());

  const BillingState negativeDiscount{.items = {lineOf({100, 1, 0, false})}, .discount = rs("-20")};
  // A negative discount counts as 0. Otherwise it would raise the bill from 100 to 120.
  EXPECT_EQ(negativeDiscount.appliedDiscount(), Money());
  EXPECT_EQ(negativeDiscount.total(), rs("100"));

  // Lines with negative quantities total below 0: a bill discount cannot apply there.
  const BillingState returned{.items = {lineOf({50, -2, 18, false})}, .discount = rs("10")};
  // 50 × −2 = −100 and 18 % on top adds −18. The discount is limited to the range from 0 to the
  // items total, which is empty below zero, so 0 wins.
  EXPECT_EQ(returned.itemsTotal(), rs("-118"));
  EXPECT_EQ(returned.appliedDiscount(), Money());
  EXPECT_EQ(returned.taxAmount(), rs("-18"));
  EXPECT_EQ(returned.total(), rs("-118"));
}

TEST(CartTotals, QuantityRoundsHalfAwayFromZero) {
  struct Case {
    std::vector<double> quantities;
    double total;
    std::int64_t rounded;
  };
  // The quantities are summed first and rounded once. 1.25 + 1.25 = 2.5 gives 3, where rounding
  // each would give 2; 0.4 + 0.4 = 0.8 gives 1, where rounding each would give 0.
  const Case cases[] = {{{1.25, 1.25}, 2.5, 3}, {{-1.25, -1.25}, -2.5, -3}, {{0.4, 0.4}, 0.8, 1}, {{2, 0.49}, 2.49, 2}};
  for (const Case& c : cases) {
    BillingState cart;
    for (double quantity : c.quantities) cart.items.push_back(lineOf({1, quantity, 0, false}));
    EXPECT_DOUBLE_EQ(cart.totalQuantity(), c.total);
    EXPECT_EQ(cart.totalQuantityRounded(), c.rounded) << c.total;
  }
}

TEST(CartState, CopyWithKeepsWhatIsNotGiven) {
  // The fields set here differ from an empty cart's, so one that a copy drops would show up in the
  // checks.
  const BillingState cart{.items = workedExampleLines(),
                          .discount = rs("50"),
                          .activeQuotationId = 7,
                          .orderType = OrderType::takeaway,
                          .pointsRedeemed = 100,
                          .pointsDiscount = rs("10")};

  const BillingState discounted = cart.copyWith({.discount = rs("20")});
  EXPECT_EQ(discounted.items.size(), 2u);
  EXPECT_EQ(discounted.discount, rs("20"));
  EXPECT_EQ(discounted.activeQuotationId, 7);
  EXPECT_EQ(discounted.orderType, OrderType::takeaway);
  EXPECT_EQ(discounted.pointsRedeemed, 100);
  EXPECT_EQ(discounted.pointsDiscount, rs("10"));

  // An empty list counts as given and replaces the lines. An absent order type means "keep", so it
  // cannot also mean "none"; that is why a separate clear flag exists.
  const BillingState cleared = cart.copyWith({.items = std::vector<CartItem>{},
                                              .isProcessing = true,
                                              .orderType = OrderType::delivery,
                                              .clearOrderType = true});
  EXPECT_TRUE(cleared.items.empty());
  EXPECT_TRUE(cleared.isProcessing);
  EXPECT_EQ(cleared.orderType, std::nullopt);  // clearing wins over a given type
  EXPECT_EQ(cleared.activeQuotationId, 7);

  const CartItem line{.item = customCartItem(3, QStringLiteral("Rice"), 60),
                      .quantity = 1,
                      .priceIncludesTax = true,
                      .modifiers = {{.id = 4, .name = QStringLiteral("Bag"), .extraPrice = 2}},
                      .presetQuantity = 5};
  // Replacing the item leaves the rest of the line alone: the tax flag, add-ons and preset
  // quantity belong to the line and not to the item.
  const CartItem more = line.copyWith({.item = customCartItem(3, QStringLiteral("Rice 5 kg"), 280), .quantity = 2});
  EXPECT_EQ(more.item.name, QStringLiteral("Rice 5 kg"));
  EXPECT_EQ(more.quantity, 2);
  EXPECT_TRUE(more.priceIncludesTax);
  ASSERT_EQ(more.modifiers.size(), 1u);
  EXPECT_EQ(more.modifiers[0].name, QStringLiteral("Bag"));
  EXPECT_EQ(more.presetQuantity, 5);
}

// Lines are the same when they share a catalogue id and a name. Price, tax flag and add-ons are
// not compared. Typed lines, with ids of 0 or below, stay separate even when they are identical.
TEST(CartLines, MergeAddsQuantitiesOfTheSameCatalogueLine) {
  CartItem tea = lineOf({20, 1, 5, true}, 12, QStringLiteral("Tea"));
  tea.modifiers = {{.id = 1, .name = QStringLiteral("Cup"), .extraPrice = 0}};
  const std::vector<CartItem> existing{tea, lineOf({30, 1, 0, false}, 0, QStringLiteral("Typed"))};

  CartItem teaAgain = lineOf({25, 2, 0, false}, 12, QStringLiteral("Tea"));  // other price and flag
  // Same id as the tea but another name, as folded-in add-ons produce, so it has to remain a line
  // of its own.
  const CartItem gingerTea = lineOf({25, 1, 5, true}, 12, QStringLiteral("Tea (+Ginger)"));
  const CartItem coffee = lineOf({40, 1, 5, true}, 13, QStringLiteral("Coffee"));
  const std::vector<CartItem> incoming{teaAgain,
                                       gingerTea,
                                       coffee,
                                       coffee,
                                       lineOf({30, 1, 0, false}, 0, QStringLiteral("Typed")),
                                       lineOf({30, 1, 0, false}, -1, QStringLiteral("Typed"))};

  const std::vector<CartItem> merged = mergeCartLines(existing, incoming);

  struct Expected {
    std::int64_t id;
    const char* name;
    double quantity;
  };
  // Existing lines come first, then new ones in the order they arrive. Tea becomes 1 + 2 = 3, and
  // the two coffees, both incoming, merge with each other into 2.
  const Expected expected[] = {{12, "Tea", 3},    {0, "Typed", 1}, {12, "Tea (+Ginger)", 1},
                               {13, "Coffee", 2}, {0, "Typed", 1}, {-1, "Typed", 1}};
  ASSERT_EQ(merged.size(), std::size(expected));
  for (std::size_t i = 0; i < merged.size(); ++i) {
    EXPECT_EQ(merged[i].item.id, expected[i].id) << i;
    EXPECT_EQ(merged[i].item.name, QString::fromLatin1(expected[i].name)) << i;
    EXPECT_EQ(merged[i].quantity, expected[i].quantity) << i;
  }
  // The line already in the cart keeps its item, flag and add-ons.
  EXPECT_EQ(merged[0].item.price, 20);
  EXPECT_TRUE(merged[0].priceIncludesTax);
  EXPECT_EQ(merged[0].modifiers.size(), 1u);
  EXPECT_EQ(existing[0].quantity, 1);  // the caller's list is untouched
}

TEST(CartLines, ModifiersFoldIntoNameAndPrice) {
  const Item tea = customCartItem(12, QStringLiteral("Tea"), 20);
  // The extra prices are added to the unit price, 20 + 5 + 7.5 = 32.5. The id stays, so the line
  // still points to its catalogue item, and the changed name keeps it apart from plain tea when
  // carts are merged.
  const Item withAddOns = itemWithModifiers(tea, {{.id = 4, .name = QStringLiteral("Ginger"), .extraPrice = 5},
                                                  {.id = 5, .name = QStringLiteral("Honey"), .extraPrice = 7.5}});
  EXPECT_EQ(withAddOns.name, QStringLiteral("Tea (+Ginger, +Honey)"));
  EXPECT_EQ(withAddOns.price, 32.5);
  EXPECT_EQ(withAddOns.id, 12);
  // Without add-ons the item comes back equal, with no empty brackets after the name.
  EXPECT_EQ(itemWithModifiers(tea, {}), tea);
}

TEST(CartLines, TypedLineDefaults) {
  const Item typed = customCartItem(-1, QStringLiteral("Service"), 99.5, 18);
  // The whole item is compared, so fields not named here must hold their defaults in a typed line.
  const Item expected{.id = -1,
                      .name = QStringLiteral("Service"),
                      .categoryId = 1,
                      .price = 99.5,
                      .taxPercent = 18,
                      .isActive = true,
                      .sellUnit = QStringLiteral("NOS")};
  EXPECT_EQ(typed, expected);
  EXPECT_EQ(customCartItem(0, QStringLiteral("X"), 1, 0, 4).categoryId, 4);
  EXPECT_TRUE(isCustomCartLine(CartItem{.item = typed}));
  // Id 0 still counts as typed and 1 is the first catalogue id. Name and price are the same in
  // this check and the next, so the id alone decides.
  EXPECT_TRUE(isCustomCartLine(CartItem{.item = customCartItem(0, QStringLiteral("X"), 1)}));
  EXPECT_FALSE(isCustomCartLine(CartItem{.item = customCartItem(1, QStringLiteral("X"), 1)}));
}

}  // namespace
}  // namespace morvado
