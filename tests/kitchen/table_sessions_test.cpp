#include "kitchen/table_register_fixture.h"
#include "core/database/generated/customers_table.h"
#include "features/billing/data/billing_register_state.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/settings/data/customer_module_settings.h"
#include "features/settings/data/kot_settings.h"
#include "support/money_values.h"

namespace morvado::testing {
namespace {

class TableSessionTest : public TableRegisterTest {
 protected:
  Customer addCustomer(const QString& name) {
    const std::int64_t id =
        await(db()->insert(db()->customers(), CustomersCompanion::insert(name, QStringLiteral("9800000001"))));
    return await(db()->select(db()->customers()).where(db()->customers().id.equals(id)).getSingle());
  }
};

TEST_F(TableSessionTest, TheRegistersCartIsStoredIntoItsTableAndComesBackWhenTheTableIsOpenedAgain) {
  await(container->notifier(customerModuleEnabledProvider)->setEnabled(true));
  const Customer asha = addCustomer(QStringLiteral("Asha"));
  bill(QStringLiteral("t1"));
  fill({{.item = tea, .quantity = 2}}, rs("30"));
  cart()->redeemPoints(20, 1.0);  // 50 off, 20 of it from points
  cart()->setOrderType(OrderType::takeaway);
  container->notifier(selectedBillingCustomerProvider)->set(asha);

  await(tables()->flushRegister());

  const std::optional<HeldBill> stored = session(QStringLiteral("t1"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->label, QStringLiteral("Table 1"));
  EXPECT_EQ(stored->tableLabel, QStringLiteral("Table 1"));
  EXPECT_EQ(stored->customerId, asha.id);
  EXPECT_EQ(stored->orderType, QStringLiteral("takeaway"));
  EXPECT_DOUBLE_EQ(stored->discount, 30);  // points are the checkout's, never the table's
  EXPECT_EQ(linesOf(sessionLines(QStringLiteral("t1"))), QStringList{"Tea 2"});

  // Untagged and without an order type on the register, the table keeps its own.
  await(tables()->openOnRegister(QStringLiteral("t2")));
  await(tables()->openOnRegister(QStringLiteral("t1")));
  EXPECT_EQ(linesOf(cartState().items), QStringList{"Tea 2"});
  EXPECT_EQ(cartState().discount, rs("30"));
  EXPECT_EQ(cartState().orderType, OrderType::takeaway);
  ASSERT_TRUE(container->read(selectedBillingCustomerProvider));
  EXPECT_EQ(container->read(selectedBillingCustomerProvider)->id, asha.id);
  container->notifier(selectedBillingCustomerProvider)->set(std::nullopt);
  cart()->setOrderType(std::nullopt);
  await(tables()->flushRegister());
  EXPECT_EQ(session(QStringLiteral("t1"))->customerId, asha.id);
  EXPECT_EQ(session(QStringLiteral("t1"))->orderType, QStringLiteral("takeaway"));
  EXPECT_TRUE(container->read(diningTablesProvider)[0].occupied);
}

TEST_F(TableSessionTest, SwitchingTablesKeepsTheCartOfEachTableAndCarriesACounterCartOntoTheTableChosen) {
  fill({{.item = coffee, .quantity = 1}});  // rung up at the counter
  bill(QStringLiteral("t1"));
  EXPECT_EQ(linesOf(cartState().items), QStringList{"Coffee 1"});
  cart()->updateQuantity(coffee, 3);

  bill(QStringLiteral("t2"));
  EXPECT_TRUE(cartState().items.empty());
  fill({{.item = dosa, .quantity = 2}});

  bill(QStringLiteral("t1"));
  EXPECT_EQ(linesOf(cartState().items), QStringList{"Coffee 3"});
  EXPECT_EQ(linesOf(sessionLines(QStringLiteral("t2"))), QStringList{"Dosa 2"});
  EXPECT_EQ(container->read(selectedBillingTableIdProvider), QStringLiteral("t1"));
  // The table left still has its order, so it stays occupied.
  EXPECT_TRUE(container->read(diningTablesProvider)[1].occupied);

  // Counter lines join the table's order after its own.
  bill(std::nullopt);
  fill({{.item = tea, .quantity = 1}});
  bill(QStringLiteral("t2"));
  EXPECT_EQ(linesOf(cartState().items), (QStringList{"Dosa 2", "Tea 1"}));
  // The pick from the counter read Table 2's saved order into the register too; the switch ends after that,
  // so no read lands later on a cart the cashier has changed.
  EXPECT_FALSE(cart()->restoringTable());

  // A table whose cart was emptied on the register loses its session when left.
  cart()->resetCartKeepTable();
  bill(QStringLiteral("t3"));
  EXPECT_FALSE(session(QStringLiteral("t2")));
  EXPECT_EQ(linesOf(sessionLines(QStringLiteral("t1"))), QStringList{"Coffee 3"});
}

// With one KOT per round, leaving a table sends the kitchen what it has not had; a KOT that fails
// never stops the switch, and the kitchen is still owed it.
TEST_F(TableSessionTest, LeavingATableSendsItsRoundsKotWhenOneKotPerRoundIsOn) {
  await(container->notifier(kotPerTableRoundProvider)->set(true));
  bill(QStringLiteral("t1"));
  fill({{.item = tea, .quantity = 2}});
  bill(QStringLiteral("t2"));
  ASSERT_EQ(tickets().size(), 1u);
  EXPECT_EQ(tickets()[0].tableId, QStringLiteral("t1"));
  EXPECT_EQ(linesOf(HeldCartCodec::decode(tickets()[0].itemsJson)), QStringList{"Tea 2"});
  EXPECT_EQ(kitchenJobs(), 1u);

  bill(QStringLiteral("t1"));
  bill(QStringLiteral("t2"));
  EXPECT_EQ(kitchenJobs(), 1u) << "nothing new at Table 1";

  bill(QStringLiteral("t1"));
  cart()->addItem(dosa);
  ASSERT_EVENTUALLY_EQ(cartState().items.size(), 2u);
  queues->sendFails = true;
  bill(QStringLiteral("t2"));
  EXPECT_EQ(container->read(selectedBillingTableIdProvider), QStringLiteral("t2"));
  EXPECT_EQ(linesOf(sessionLines(QStringLiteral("t1"))), (QStringList{"Tea 2", "Dosa 1"}));
  EXPECT_EQ(tickets().size(), 1u);
  EXPECT_EQ(linesOf(HeldCartCodec::decode(*session(QStringLiteral("t1"))->lastKotItemsJson)), QStringList{"Tea 2"});
}

TEST_F(TableSessionTest, AGuestTableIsBilledOnItsHostAndAnOrderThatCannotBeReadIsNeverShownEmpty) {
  await(
      container->read(preferencesProvider)
          ->setString(QString::fromLatin1(kDiningTablesKey),
                      QStringLiteral(R"([{"id":"t1","name":"Table 1"},{"id":"t2","name":"Table 2","mergedInto":"t1"},)"
                                     R"({"id":"t3","name":"Table 3"}])")));
  container->invalidate(diningTablesProvider);
  ASSERT_EVENTUALLY_EQ(container->read(diningTablesProvider).size(), 3u);
  EXPECT_EQ(tables()->labelFor(QStringLiteral("t1")), QStringLiteral("Table 1 + Table 2"));

  bill(QStringLiteral("t2"));
  EXPECT_EQ(container->read(selectedBillingTableIdProvider), QStringLiteral("t1"));

  bill(QStringLiteral("t3"));
  fill({{.item = tea, .quantity = 1}});
  bill(QStringLiteral("t1"));
  await(db()->customStatement(QStringLiteral("UPDATE held_bills SET items_json = 'not a cart' WHERE table_id = 't3'")));
  EXPECT_THROW(bill(QStringLiteral("t3")), HeldCartReadError);
  EXPECT_THROW(await(tables()->openOnRegister(QStringLiteral("t3"))), HeldCartReadError);
  EXPECT_EQ(container->read(selectedBillingTableIdProvider), QStringLiteral("t1"));
  EXPECT_EQ(session(QStringLiteral("t3"))->itemsJson, QStringLiteral("not a cart"));
}

}  // namespace
}  // namespace morvado::testing
