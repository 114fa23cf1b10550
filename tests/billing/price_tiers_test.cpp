/*
 * Checks how an item's unit price is chosen between its own price and a stored wholesale price.
 * The wholesale prices live in one preference as a JSON object from item id to price; the tests
 * write that text directly or through the tier service, then read it back through the service, the
 * raw preference or the register's price resolver. The price mode is a second preference, which
 * decides whether the wholesale entry counts at all. Updates reach the resolver with a delay, so
 * checks that follow a write poll before they compare.
 */
#include "features/inventory/data/item_price_tier_service.h"

#include "billing/register_fixture.h"
#include "features/billing/data/billing_price_mode.h"
#include "features/billing/data/billing_price_resolver.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvado {
namespace {

using testing::await;
using testing::RegisterTest;

Item itemOf(std::int64_t id, double price) {
  return Item{.id = id, .name = QStringLiteral("Item"), .categoryId = 1, .price = price, .isActive = true};
}

class PriceTiersTest : public RegisterTest {
 protected:
  std::shared_ptr<ItemPriceTierService> tiers() { return container->read(itemPriceTierServiceProvider); }
  // Goes past the service, so that a test can plant text the service itself would not write.
  void storeWholesaleText(const QString& text) {
    ASSERT_TRUE(await(container->read(preferencesProvider)->setString(QString::fromLatin1(kWholesalePricesKey), text)));
  }
  // The word "absent" keeps a missing preference distinct from one that holds an empty text.
  QString storedWholesaleText() {
    return container->read(preferencesProvider)->getString(QString::fromLatin1(kWholesalePricesKey)).value_or("absent");
  }
};

TEST_F(PriceTiersTest, WholesaleModeTakesTheStoredPriceWhereThereIsOne) {
  // Only 12 and 14 are usable: a number in quotes is accepted, but "abc", the negative price and
  // the key x are dropped without spoiling their neighbours.
  storeWholesaleText(QStringLiteral(R"({"12":80,"14":"75.5","15":"abc","16":-3,"x":9})"));
  struct Case {
    Item item;
    BillingPriceMode mode;
    double price;
  };
  // Item 12 costs 80 in wholesale mode and its own 100 in retail mode. Item 13 has no entry, and
  // 15 and 16 have unusable ones, so these three fall back to 100.
  const std::vector<Case> cases{
      {itemOf(12, 100), BillingPriceMode::wholesale, 80},  {itemOf(12, 100), BillingPriceMode::retail, 100},
      {itemOf(13, 100), BillingPriceMode::wholesale, 100}, {itemOf(14, 100), BillingPriceMode::wholesale, 75.5},
      {itemOf(15, 100), BillingPriceMode::wholesale, 100}, {itemOf(16, 100), BillingPriceMode::wholesale, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(await(tiers()->resolveUnitPrice(c.item, c.mode)), c.price) << c.item.id;
  }
  EXPECT_EQ(await(tiers()->getWholesalePrice(14)), 75.5);
  EXPECT_EQ(await(tiers()->getWholesalePrice(15)), std::nullopt);
  EXPECT_EQ(await(tiers()->allWholesalePrices()), (WholesalePrices{{12, 80}, {14, 75.5}}));
}

TEST_F(PriceTiersTest, APriceNotAboveZeroRemovesTheEntryAndWritesAProperObject) {
  // An array, a bare number, broken JSON and an empty text all read as no prices. The next write
  // then replaces them with a fresh object instead of failing on them.
  const std::vector<std::string> unreadable{"[1,2]", "42", "{broken", ""};
  for (const std::string& text : unreadable) {
    storeWholesaleText(QString::fromStdString(text));
    EXPECT_EQ(await(tiers()->allWholesalePrices()), WholesalePrices{}) << text;
    await(tiers()->setWholesalePrice(7, 55.0));
    EXPECT_EQ(storedWholesaleText(), QStringLiteral(R"({"7":55.0})")) << text;
  }
  await(tiers()->setWholesalePrice(8, 20.0));
  // Zero, a negative price and no price at all each delete the entry for item 8. It is set to 20
  // again before each round so that there is something to delete, and the entry for item 7 must
  // survive.
  for (const std::optional<double>& removing :
       {std::optional<double>(0.0), std::optional<double>(-4.0), std::optional<double>()}) {
    await(tiers()->setWholesalePrice(8, 20.0));
    await(tiers()->setWholesalePrice(8, removing));
    EXPECT_EQ(storedWholesaleText(), QStringLiteral(R"({"7":55.0})"));
  }
}

TEST_F(PriceTiersTest, TheShownPriceFollowsTheModeAndEveryWrite) {
  container->notifier(billingPriceModeProvider);
  const auto shown = [this](const Item& item) { return container->read(billingPriceResolverProvider)(item); };
  await(tiers()->setWholesalePrice(12, 80.0));
  // The mode is still retail, so the stored 80 has no effect yet.
  EXPECT_EQ(shown(itemOf(12, 100)), 100);

  await(container->notifier(billingPriceModeProvider)->setMode(BillingPriceMode::wholesale));
  ASSERT_EVENTUALLY_EQ(shown(itemOf(12, 100)), 80);
  await(tiers()->setWholesalePrice(12, 70.0));
  ASSERT_EVENTUALLY_EQ(shown(itemOf(12, 100)), 70);
  EXPECT_EQ(shown(itemOf(-12, 100)), 100) << "a typed line never takes a wholesale price";
  storeWholesaleText(QStringLiteral(R"({"0":5,"-1":5})"));
  // This write makes the resolver take up the text planted above. Waiting for item 3 to show 9
  // proves the new prices have arrived, so the 10 seen for ids 0 and -1 is a real refusal of their
  // entries and not a stale answer.
  await(tiers()->setWholesalePrice(3, 9.0));
  ASSERT_EVENTUALLY_EQ(shown(itemOf(3, 10)), 9);
  EXPECT_EQ(shown(itemOf(0, 10)), 10);
  EXPECT_EQ(shown(itemOf(-1, 10)), 10);
}

// The stored name is compared with its case, so "Wholesale" falls back to retail.
TEST_F(PriceTiersTest, TheModeSurvivesARestartByItsExactName) {
  const std::vector<std::pair<QString, BillingPriceMode>> stored{
      {QStringLiteral("wholesale"), BillingPriceMode::wholesale},
      {QStringLiteral("Wholesale"), BillingPriceMode::retail},
      {QStringLiteral("retail"), BillingPriceMode::retail}};
  for (const auto& [text, mode] : stored) {
    ASSERT_TRUE(
        await(container->read(preferencesProvider)->setString(QString::fromLatin1(kBillingPriceModeKey), text)));
    restart();
    // The first read after a restart only starts the provider; the stored mode is compared after
    // settle() has let the load finish.
    container->read(billingPriceModeProvider);
    settle();
    EXPECT_EQ(container->read(billingPriceModeProvider), mode) << text.toStdString();
  }
  await(container->notifier(billingPriceModeProvider)->setMode(BillingPriceMode::wholesale));
  restart();
  container->read(billingPriceModeProvider);
  settle();
  EXPECT_EQ(container->read(billingPriceModeProvider), BillingPriceMode::wholesale);
}

}  // namespace
}  // namespace morvado
