/*
 * Drives the register's cart through its controller and checks the lines, prices and discounts
 * that come out, up to the point where a checkout locks the cart. Tests call settle() after adding
 * items and before reading cartState(), while changes to existing lines are read straight away.
 * Time comes from a fake clock: two adds of the same plain item without moving it count as one
 * scan, so tests advance it between them. Items built in memory are enough for cart rules; the
 * tests on paying and wholesale prices insert real ones.
 */
#include "features/billing/data/billing_controller.h"

#include "billing/register_fixture.h"
#include "features/billing/data/billing_register_state.h"
#include "features/billing/data/cart_lines.h"
#include "features/inventory/data/item_price_tier_service.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/settings/data/table_management_settings.h"
#include "support/wait_until.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace morvado {
namespace {

using namespace std::chrono_literals;
using testing::RegisterTest;

// Exists only in memory, with no row in the database, so it suits tests that stop at the cart.
Item catalogueItem(std::int64_t id, const QString& name, double price, const QString& unit = QStringLiteral("NOS")) {
  return Item{.id = id, .name = name, .categoryId = 1, .price = price, .isActive = true, .sellUnit = unit};
}

// Holds just what tells merged lines from separate ones. Prices are left out and have to be
// checked on their own.
struct LineSeen {
  QString name;
  double quantity;
  bool operator==(const LineSeen&) const = default;
};

void PrintTo(const LineSeen& line, std::ostream* out) { *out << line.name.toStdString() << " x " << line.quantity; }

std::vector<LineSeen> linesOf(const BillingState& cart) {
  std::vector<LineSeen> lines;
  for (const CartItem& line : cart.items) lines.push_back({line.item.name, line.quantity});
  return lines;
}

class BillingControllerTest : public RegisterTest {};

// Two adds, `gap` apart on the register's clock.
struct ScanCase {
  // Also becomes part of the test's name, where GoogleTest accepts only letters, digits and
  // underscores.
  std::string name;
  Item first;
  Item second;
  // Given to both adds, so the two scans never differ in their add-ons.
  std::vector<CartModifier> modifiers;
  // Signed: a negative gap turns the clock back between the adds.
  std::chrono::milliseconds gap;
  std::vector<LineSeen> expected;
};

void PrintTo(const ScanCase& scan, std::ostream* out) { *out << scan.name; }

const Item kTea = catalogueItem(12, QStringLiteral("Tea"), 20);
const Item kCoffee = catalogueItem(13, QStringLiteral("Coffee"), 30);
const Item kTyped = customCartItem(-1, QStringLiteral("Repair"), 150);
// The 5 for ginger goes on top of the item's price, so a tea at 20 becomes a line at 25.
const std::vector<CartModifier> kGinger{{.id = 4, .name = QStringLiteral("Ginger"), .extraPrice = 5}};

class DoubleScanGuard : public BillingControllerTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(DoubleScanGuard, DropsOnlyTheSameItemWithinAQuarterSecond) {
  const ScanCase& scan = GetParam();
  cart()->addItem(scan.first, 1, scan.modifiers);
  // The new time is set from the current one, as the gap may be negative.
  clock->setNow(clock->now().addMSecs(scan.gap.count()));
  cart()->addItem(scan.second, 1, scan.modifiers);
  settle();
  EXPECT_EQ(linesOf(cartState()), scan.expected);
}

// 249 ms is still the same scan and 250 ms a new one. The typed items are 300 ms apart so that the
// guard cannot be the cause of their result: they stay two lines because they do not merge. With
// the clock an hour back the elapsed time is negative, and a bare "less than 250" check would
// wrongly drop the second tea.
INSTANTIATE_TEST_SUITE_P(
    Scans, DoubleScanGuard,
    ::testing::Values(ScanCase{"SameItemAt249ms", kTea, kTea, {}, 249ms, {{"Tea", 1}}},
                      ScanCase{"SameItemAt250ms", kTea, kTea, {}, 250ms, {{"Tea", 2}}},
                      ScanCase{"OtherItemAt10ms", kTea, kCoffee, {}, 10ms, {{"Tea", 1}, {"Coffee", 1}}},
                      ScanCase{"WithAddOnsNeverDropped", kTea, kTea, kGinger, 0ms, {{"Tea (+Ginger)", 2}}},
                      ScanCase{"TypedItemsNeverMerge", kTyped, kTyped, {}, 300ms, {{"Repair", 1}, {"Repair", 1}}},
                      ScanCase{"ClockSetBackIsANewScan", kTea, kTea, {}, -3600000ms, {{"Tea", 2}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(BillingControllerTest, AddOnsMakeTheirOwnLineAndCountsItemsGoInAsOneUnit) {
  cart()->addItem(kTea, 1, kGinger);
  // Moves past the quarter second, so what happens to the next tea depends on its add-ons or
  // quantity and not on the double-scan guard.
  clock->advance(1s);
  cart()->addItem(kTea);
  clock->advance(1s);
  // A quantity of 0 or NaN adds nothing: the tea stays at 1 and no coffee line appears.
  cart()->addItem(kTea, 0);
  cart()->addItem(kCoffee, std::numeric_limits<double>::quiet_NaN());
  settle();
  EXPECT_EQ(linesOf(cartState()), (std::vector<LineSeen>{{"Tea (+Ginger)", 1}, {"Tea", 1}}));
  // 20 + 5: the add-on is folded into the line's own price, and the modifier is kept beside it.
  EXPECT_EQ(cartState().items[0].item.price, 25);
  EXPECT_EQ(cartState().items[0].modifiers.size(), 1u);
}

TEST_F(BillingControllerTest, LinesTakeTheShopsTaxSwitchUnlessTheItemIncludesTax) {
  // A copy, because kCoffee is shared by the other tests.
  Item inclusive = kCoffee;
  inclusive.priceIncludesTax = true;
  cart()->addItem(kTea);
  cart()->addItem(inclusive);
  settle();
  ASSERT_EQ(cartState().items.size(), 2u);
  // The tea has no flag of its own and follows the shop, which does not include tax here; the
  // coffee's flag holds regardless.
  EXPECT_FALSE(cartState().items[0].priceIncludesTax);
  EXPECT_TRUE(cartState().items[1].priceIncludesTax);
}

TEST_F(BillingControllerTest, QuantityChangesSetTheQuantityAndZeroRemovesTheLine) {
  cart()->addItem(kTea);
  cart()->addItem(kCoffee);
  settle();
  // Sets the quantity to 3 rather than adding 3, which would give 4.
  cart()->updateQuantity(kTea, 3);
  EXPECT_EQ(linesOf(cartState()), (std::vector<LineSeen>{{"Tea", 3}, {"Coffee", 1}}));
  // NaN is ignored and leaves the 3 teas, while 0 is a real instruction and takes the coffee out.
  cart()->updateQuantity(kTea, std::numeric_limits<double>::quiet_NaN());
  cart()->updateQuantity(kCoffee, 0);
  EXPECT_EQ(linesOf(cartState()), (std::vector<LineSeen>{{"Tea", 3}}));
  cart()->overridePrice(cartState().items[0].item, 18);
  EXPECT_EQ(cartState().items[0].item.price, 18);
  // The line now costs 18 and kTea still says 20, yet the line is found, so the match does not
  // depend on the price.
  cart()->removeItem(kTea);
  EXPECT_TRUE(cartState().items.empty());
}

TEST_F(BillingControllerTest, PresetsAreLinesOfTheirOwnAtThePresetPrice) {
  Item rice = catalogueItem(21, QStringLiteral("Rice"), 60, QStringLiteral("KGS"));
  // Cost and discount are per kilogram, so a pack of 0.5 kg must carry 40 x 0.5 = 20 and 2 x 0.5 =
  // 1.
  rice.costPrice = 40;
  rice.discountAmount = 2;
  const ItemPricePreset halfKilo{.id = 1, .itemId = 21, .quantity = 0.5, .price = 32};
  cart()->addItem(rice, 2);
  // Two packs in a row without moving the clock both count: the double-scan guard does not hold
  // back presets.
  cart()->addPreset(rice, halfKilo);
  cart()->addPreset(rice, halfKilo);
  // A preset with quantity 0 is not added, so no third line may appear.
  cart()->addPreset(rice, ItemPricePreset{.id = 2, .itemId = 21, .quantity = 0, .price = 1});
  settle();

  EXPECT_EQ(linesOf(cartState()), (std::vector<LineSeen>{{"Rice", 2}, {"Rice (500 g)", 2}}));
  const CartItem& pack = cartState().items[1];
  EXPECT_EQ(pack.item.price, 32);
  // The pack is sold by the piece although rice is sold by the kilogram; its weight lives on in
  // presetQuantity.
  EXPECT_EQ(pack.item.sellUnit, QStringLiteral("NOS"));
  EXPECT_EQ(pack.item.costPrice, 20);
  EXPECT_EQ(pack.item.discountAmount, 1);
  EXPECT_EQ(pack.presetQuantity, 0.5);
}

// A pack's discount is the item's discount per unit times the pack, kept to the paisa as a bill keeps it: 0.33 a
// kilogram off a half-kilogram pack is 0.17 a pack, and the cart is paid instead of refused for 0.165.
TEST_F(BillingControllerTest, APacksDiscountIsKeptToThePaisaAndTheCartPays) {
  // Stored in the database with stock, since this cart is really paid and not just looked at.
  Item rice =
      insertItem({.name = QStringLiteral("Rice"), .price = 60, .sellUnit = QStringLiteral("KGS"), .stockQty = 10});
  rice.discountAmount = 0.33;
  cart()->addPreset(rice, ItemPricePreset{.id = 1, .itemId = rice.id, .quantity = 0.5, .price = 32});
  settle();
  ASSERT_EQ(cartState().items.size(), 1u);
  EXPECT_EQ(cartState().items[0].item.discountAmount, 0.17);
  const std::optional<CheckoutResult> paid = testing::await(cart()->checkoutAndPrint(QStringLiteral("Cash")));
  ASSERT_TRUE(paid);
  // 32 - 0.17 = 31.83, compared as money so that binary fractions play no part.
  EXPECT_EQ(Money::fromRupees(paid->bill.totalAmount), rs("31.83"));
}

struct RedemptionStep {
  std::string name;
  std::function<void(BillingController&)> apply;
  // Amounts are written as text and parsed by rs(), which keeps the table in rupees as a person
  // would write them.
  const char* discount;
  std::int64_t points;
  const char* pointsDiscount;
};

TEST_F(BillingControllerTest, RedemptionReplacesTheEarlierOneInsideTheBillDiscount) {
  // The steps share one cart and build on each other, so their order matters. The typed discount
  // of 20 stays underneath throughout: 20 + 50 = 70, then 20 + 30 = 50, then 20 + 10 x 0.5 = 25,
  // and clearing leaves 20. The negative redemption is ignored and keeps the 30 points of the step
  // before.
  const std::vector<RedemptionStep> steps{
      {"discount 20", [](BillingController& c) { c.setDiscount(rs("20")); }, "20", 0, "0"},
      {"redeem 50 at 1", [](BillingController& c) { c.redeemPoints(50, 1); }, "70", 50, "50"},
      {"redeem 30 at 1", [](BillingController& c) { c.redeemPoints(30, 1); }, "50", 30, "30"},
      {"negative points", [](BillingController& c) { c.redeemPoints(-10, 1); }, "50", 30, "30"},
      {"redeem 10 at 0.5", [](BillingController& c) { c.redeemPoints(10, 0.5); }, "25", 10, "5"},
      {"clear", [](BillingController& c) { c.clearPointsRedemption(); }, "20", 0, "0"},
  };
  // Ten teas make 200, well above the highest discount of 70 in the steps.
  cart()->addItem(kTea, 10);
  for (const RedemptionStep& step : steps) {
    step.apply(*cart());
    EXPECT_EQ(cartState().discount, rs(step.discount)) << step.name;
    EXPECT_EQ(cartState().pointsRedeemed, step.points) << step.name;
    EXPECT_EQ(cartState().pointsDiscount, rs(step.pointsDiscount)) << step.name;
  }
}

TEST_F(BillingControllerTest, WholesaleModeRepricesCatalogueLinesAndKeepsPresetAndTypedLines) {
  const Item biscuits = insertItem({.name = QStringLiteral("Biscuits"), .price = 100});
  // Soap gets no wholesale price, to show what such a line does when the mode changes.
  const Item soap = insertItem({.name = QStringLiteral("Soap"), .price = 40});
  auto tiers = container->read(itemPriceTierServiceProvider);
  testing::await(tiers->setWholesalePrice(biscuits.id, 80.0));

  cart()->addItem(biscuits);
  cart()->addItem(soap);
  cart()->addItem(kTyped);
  cart()->addPreset(biscuits, ItemPricePreset{.id = 1, .itemId = biscuits.id, .quantity = 6, .price = 550});
  settle();
  // Puts the soap at 35 by hand, so the price after the switch shows whether an override survives
  // it.
  cart()->overridePrice(cartState().items[1].item, 35);

  auto priceMode = container->notifier(billingPriceModeProvider);
  const auto prices = [this] {
    std::vector<double> seen;
    for (const CartItem& line : cartState().items) seen.push_back(line.item.price);
    return seen;
  };
  testing::await(priceMode->setMode(BillingPriceMode::wholesale));
  testing::await(cart()->applyPriceMode(BillingPriceMode::wholesale));
  // Biscuits take their wholesale price of 80. Soap has none and goes back to its catalogue price
  // of 40, losing the 35. The typed line and the pack keep 150 and 550.
  EXPECT_EQ(prices(), (std::vector<double>{80, 40, 150, 550}));

  clock->advance(1s);
  cart()->addItem(soap);
  // This item still says 100, yet it joins the line at 80, because an add in wholesale mode is
  // priced like the lines already there.
  cart()->addItem(biscuits);
  settle();
  EXPECT_EQ(linesOf(cartState())[0], (LineSeen{"Biscuits", 2}));

  testing::await(priceMode->setMode(BillingPriceMode::retail));
  testing::await(cart()->applyPriceMode(BillingPriceMode::retail));
  // Retail brings the biscuits back to 100, now for both units, and again leaves the typed line
  // and the pack alone.
  EXPECT_EQ(prices(), (std::vector<double>{100, 40, 150, 550}));
}

TEST_F(BillingControllerTest, ChangesAreRefusedWhileACheckoutRuns) {
  cart()->addItem(kTea, 2);
  cart()->setDiscount(rs("5"));
  settle();
  // Hands out a copy of the cart for the checkout to work on and locks the live one until
  // endCheckout().
  const std::optional<BillingState> snapshot = cart()->beginCheckout();
  ASSERT_TRUE(snapshot);
  EXPECT_TRUE(snapshot->isProcessing);
  EXPECT_FALSE(cart()->beginCheckout()) << "a second pay press starts nothing";

  // Each entry would visibly change the cart if it got through. Those with a result must also say
  // that they did nothing: false for remote lines, no value for a held bill.
  const std::vector<std::pair<std::string, std::function<void(BillingController&)>>> changes{
      {"addItem", [](BillingController& c) { c.addItem(kCoffee); }},
      {"addPreset",
       [](BillingController& c) { c.addPreset(kTea, {.id = 1, .itemId = 12, .quantity = 6, .price = 99}); }},
      {"updateQuantity", [](BillingController& c) { c.updateQuantity(kTea, 5); }},
      {"removeItem", [](BillingController& c) { c.removeItem(kTea); }},
      {"overridePrice", [](BillingController& c) { c.overridePrice(kTea, 1); }},
      {"setDiscount", [](BillingController& c) { c.setDiscount(rs("50")); }},
      {"redeemPoints", [](BillingController& c) { c.redeemPoints(10, 1); }},
      {"setOrderType", [](BillingController& c) { c.setOrderType(OrderType::takeaway); }},
      {"applyPriceMode", [](BillingController& c) { spawn(c.applyPriceMode(BillingPriceMode::wholesale)); }},
      {"replaceCartContents", [](BillingController& c) { c.replaceCartContents({}, Money()); }},
      {"appendRemoteLines",
       [](BillingController& c) { EXPECT_FALSE(c.appendRemoteLines({{.item = kCoffee, .quantity = 1}})); }},
      {"holdBill",
       [](BillingController& c) { EXPECT_EQ(testing::await(c.holdBill(QStringLiteral("Later"))), std::nullopt); }},
  };
  for (const auto& [name, change] : changes) {
    // Rules out the double-scan guard as the reason why an add has no effect.
    clock->advance(1s);
    change(*cart());
    settle();
    // Checked after every single change, with its name in the message, so a failure points to the
    // call that got through.
    EXPECT_EQ(linesOf(cartState()), (std::vector<LineSeen>{{"Tea", 2}})) << name;
    EXPECT_EQ(cartState().discount, rs("5")) << name;
    EXPECT_EQ(cartState().orderType, std::nullopt) << name;
    EXPECT_TRUE(cartState().isProcessing) << name;
  }

  // The checkout itself clears its cart and still holds it until it ends.
  cart()->clearCart();
  // Clearing is the one change let through during a checkout, and it must not release the lock
  // with the lines.
  EXPECT_TRUE(cartState().items.empty());
  EXPECT_TRUE(cartState().isProcessing);
  // Only now is the cart open again, and the coffee that was refused before goes in.
  cart()->endCheckout();
  cart()->addItem(kCoffee);
  settle();
  EXPECT_EQ(linesOf(cartState()), (std::vector<LineSeen>{{"Coffee", 1}}));
}

TEST_F(BillingControllerTest, RemoteLinesMergeIntoTheCart) {
  cart()->addItem(kTea);
  settle();
  // Lines with the same item add up, 1 + 2 = 3 teas, though the clock has not moved since the
  // first add: the double-scan guard is for scans, not for remote lines. True tells the sender
  // that the lines were taken.
  EXPECT_TRUE(cart()->appendRemoteLines({{.item = kTea, .quantity = 2}, {.item = kTyped, .quantity = 1}}));
  EXPECT_EQ(linesOf(cartState()), (std::vector<LineSeen>{{"Tea", 3}, {"Repair", 1}}));
}

TEST_F(BillingControllerTest, ClearingTheCartUntagsTheCustomerAndKeepsOrDropsTheTable) {
  // Table handling is switched on, and waited for, before a table is selected.
  testing::await(container->notifier(tableManagementEnabledProvider)->setEnabled(true));
  auto customer = container->notifier(selectedBillingCustomerProvider);
  auto table = container->notifier(selectedBillingTableIdProvider);
  // An id that is not in the list also gives false, so the check for true after selecting t2
  // proves as well that the table exists.
  const auto occupied = [this](const QString& id) {
    for (const DiningTable& table : container->read(diningTablesProvider)) {
      if (table.id == id) return table.occupied;
    }
    return false;
  };
  testing::await(table->select(QStringLiteral("t2")));
  EXPECT_TRUE(occupied(QStringLiteral("t2")));
  customer->set(Customer{.id = 3, .name = QStringLiteral("Asha"), .phone = QStringLiteral("9845012345")});
  cart()->addItem(kTea);
  settle();

  // Empties the cart and drops the customer but leaves the table both selected and occupied, for
  // guests who stay seated.
  cart()->resetCartKeepTable();
  EXPECT_TRUE(cartState().items.empty());
  EXPECT_EQ(container->read(selectedBillingCustomerProvider), std::nullopt);
  EXPECT_EQ(container->read(selectedBillingTableIdProvider), QStringLiteral("t2"));

  EXPECT_TRUE(occupied(QStringLiteral("t2")));

  cart()->clearCart();
  EXPECT_EQ(container->read(selectedBillingTableIdProvider), std::nullopt);
  // The selection is gone at once, but the table may be freed a little later, so this waits for it
  // instead of checking right away.
  ASSERT_EVENTUALLY(!occupied(QStringLiteral("t2")));
}

}  // namespace
}  // namespace morvado
