/*
 * Checks how the amount owed to a supplier follows from the opening balance, received orders and
 * payments, and how suppliers are saved, listed and deleted. The helpers orderOf() and pay() write
 * through the repositories, and balanceOf() picks one supplier's row out of the watched list, so
 * the checks cover the same list that listeners receive. Expected amounts are given in paise, so
 * 50'000 stands for 500 rupees.
 */
#include "features/purchases/data/purchase_order_repository.h"
#include "features/purchases/data/supplier_repository.h"

#include "support/fake_clock.h"
#include "support/register_database.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

class SupplierBalancesTest : public RegisterDatabaseTest {
 protected:
  SupplierRepository suppliers{*db};
  PurchaseOrderRepository orders{*db, std::make_shared<FakeClock>()};

  // Subscribes afresh on each call and returns the first delivery, so a test can write, call again
  // and compare. A timeout is recorded as a failure and gives an empty list.
  std::vector<SupplierBalance> balances() const {
    std::optional<std::vector<SupplierBalance>> latest;
    const Subscription watching =
        suppliers.watchBalances().listen([&](const std::vector<SupplierBalance>& rows) { latest = rows; });
    EXPECT_TRUE(waitUntil([&] { return latest.has_value(); }));
    return latest.value_or(std::vector<SupplierBalance>{});
  }
  // An unknown id records a failure and returns a default row, so the checks after it still run on
  // a valid object.
  SupplierBalance balanceOf(std::int64_t id) const {
    for (const SupplierBalance& row : balances()) {
      if (row.supplier.id == id) return row;
    }
    ADD_FAILURE() << "no balance for supplier " << id;
    return {};
  }
  // Leaves the order as a draft with one line; a test that wants it to count as purchased must
  // receive it.
  std::int64_t orderOf(std::int64_t supplierId, std::int64_t itemId, double quantity, double unitCost) const {
    const std::int64_t order = await(orders.create(supplierId));
    await(orders.addLine(order, itemId, quantity, unitCost));
    return order;
  }
  // Without an orderId the payment belongs to the supplier alone and is tied to no order.
  std::int64_t pay(std::int64_t supplierId, std::int64_t paise, std::optional<std::int64_t> orderId = {}) const {
    return await(suppliers.addPayment({.supplierId = supplierId,
                                       .amount = Money::fromPaise(paise),
                                       .paymentMode = QStringLiteral("UPI"),
                                       .paidAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0)),
                                       .purchaseOrderId = orderId}));
  }
};

TEST_F(SupplierBalancesTest, OwedIsOpeningPlusReceivedOrdersLessPayments) {
  const std::int64_t rice = addItem({.name = "Rice", .stock = 0});
  const std::int64_t sharma =
      await(suppliers.save({.name = QStringLiteral("Sharma Traders"), .openingBalance = Money::fromPaise(50'000)}));

  // A draft counts as an open order and adds nothing to what is owed.
  const std::int64_t first = orderOf(sharma, rice, 3, 33.33);
  SupplierBalance balance = balanceOf(sharma);
  EXPECT_EQ(balance.purchased, Money());
  EXPECT_EQ(balance.orders, 1);
  EXPECT_EQ(balance.openOrders, 1);
  EXPECT_EQ(balance.balance(), Money::fromPaise(50'000));

  // 3 × 33.33 = 99.99, received: owed 500 + 99.99.
  ASSERT_TRUE(await(orders.receive(first, std::nullopt)));
  const std::int64_t second = orderOf(sharma, rice, 1, 0);  // a free sample: stock only
  ASSERT_TRUE(await(orders.receive(second, std::nullopt)));
  orderOf(sharma, rice, 10, 40);  // still a draft
  balance = balanceOf(sharma);
  // Only received orders add up: 9,999 + 0 for the free sample, while the draft of 10 × 40 is left
  // out. The order count takes in all three. Owed: 50,000 + 9,999 = 59,999.
  EXPECT_EQ(balance.purchased, Money::fromPaise(9'999));
  EXPECT_EQ(balance.orders, 3);
  EXPECT_EQ(balance.openOrders, 1);
  EXPECT_EQ(balance.balance(), Money::fromPaise(59'999));

  // Payments lower it with or without an order; paying past it leaves an advance.
  pay(sharma, 20'000, first);
  const std::int64_t cash = pay(sharma, 45'000);
  balance = balanceOf(sharma);
  // 20,000 + 45,000 = 65,000 paid, and 59,999 − 65,000 = −5,001. A negative balance is an advance
  // held by the supplier.
  EXPECT_EQ(balance.paid, Money::fromPaise(65'000));
  EXPECT_EQ(balance.balance(), Money::fromPaise(-5'001));

  // Deleting a payment raises the balance by its amount again.
  EXPECT_EQ(await(suppliers.deletePayment(cash)), 1);
  // −5,001 + 45,000 = 39,999, so only the first payment still counts.
  EXPECT_EQ(balanceOf(sharma).balance(), Money::fromPaise(39'999));
}

TEST_F(SupplierBalancesTest, ListHoldsEverySupplierByCharacterCodeInactiveOnesToo) {
  const std::int64_t lower = await(suppliers.save({.name = QStringLiteral("anand dairy")}));
  await(suppliers.save({.name = QStringLiteral("Zoya Foods")}));
  await(suppliers.save({.name = QStringLiteral("Bharat Oils")}));
  await(suppliers.setActive(lower, false));

  QStringList names;
  for (const SupplierBalance& row : balances()) names << row.supplier.name;
  // Capitals have lower character codes than small letters: B is 66, Z is 90 and a is 97. That
  // puts "anand dairy" last, where an alphabetical order that ignores case would put it first.
  EXPECT_EQ(names, QStringList({"Bharat Oils", "Zoya Foods", "anand dairy"}));
  EXPECT_FALSE(balanceOf(lower).supplier.isActive);
  // A supplier with no orders and no payments still has a row, with a balance of zero.
  EXPECT_EQ(balanceOf(lower).balance(), Money());
}

TEST_F(SupplierBalancesTest, SaveTrimsBlanksAndUpperCasesGstinAndKeepsStateOnEdit) {
  const std::int64_t id = await(suppliers.save({.name = QStringLiteral("  Sharma Traders "),
                                                .phone = QStringLiteral("   "),
                                                .gstin = QStringLiteral(" 29abcde1234f1z5 ")}));
  // Switched off before the edit below, so that the edit can show it leaves the flag as it was.
  await(suppliers.setActive(id, false));
  Supplier stored = *await(suppliers.getById(id));
  EXPECT_EQ(stored.name, "Sharma Traders");
  EXPECT_EQ(stored.phone, std::nullopt);
  EXPECT_EQ(stored.gstin, QStringLiteral("29ABCDE1234F1Z5"));
  const QDateTime created = stored.createdAt;

  // With an id, save() updates that row and returns the same id. The draft replaces the fields it
  // covers, so the GSTIN it leaves out is cleared, while the active flag and the creation time are
  // kept.
  EXPECT_EQ(await(suppliers.save({.id = id,
                                  .name = QStringLiteral("Sharma & Sons"),
                                  .notes = QStringLiteral(" Tuesdays "),
                                  .openingBalance = Money::fromPaise(1'050)})),
            id);
  stored = *await(suppliers.getById(id));
  EXPECT_EQ(stored.name, "Sharma & Sons");
  EXPECT_EQ(stored.gstin, std::nullopt);  // a blank field clears its column
  EXPECT_EQ(stored.notes, QStringLiteral("Tuesdays"));
  // The column holds rupees as a floating-point number: 1,050 paise are stored as 10.5.
  EXPECT_DOUBLE_EQ(stored.openingBalance, 10.5);
  EXPECT_FALSE(stored.isActive);
  EXPECT_EQ(stored.createdAt, created);
}

TEST_F(SupplierBalancesTest, BlankOrOverlongNameIsRefusedWithNothingWritten) {
  EXPECT_ANY_THROW(await(suppliers.save({.name = QStringLiteral("   ")})));
  // A name of 201 characters is too long. The row count of 0 below shows that neither refused save
  // left anything behind.
  EXPECT_ANY_THROW(await(suppliers.save({.name = QString(201, QLatin1Char('a'))})));
  EXPECT_EQ(countRows(QStringLiteral("suppliers")), 0);
}

TEST_F(SupplierBalancesTest, DeleteIsRefusedWhileSupplierHasAnOrderOrAPayment) {
  const std::int64_t rice = addItem({.name = "Rice"});
  const std::int64_t withOrder = await(suppliers.save({.name = QStringLiteral("With order")}));
  const std::int64_t withPayment = await(suppliers.save({.name = QStringLiteral("With payment")}));
  const std::int64_t clean = await(suppliers.save({.name = QStringLiteral("Clean")}));
  // A draft is enough to block the delete; the order need not be received. Likewise a payment of
  // 100 paise blocks it without any order.
  orderOf(withOrder, rice, 1, 10);
  pay(withPayment, 100);

  // A refused delete is reported as false, not thrown, and the supplier stays readable afterwards.
  EXPECT_FALSE(await(suppliers.deleteSupplier(withOrder)));
  EXPECT_FALSE(await(suppliers.deleteSupplier(withPayment)));
  EXPECT_TRUE(await(suppliers.deleteSupplier(clean)));
  EXPECT_TRUE(await(suppliers.getById(withOrder)).has_value());
  EXPECT_TRUE(await(suppliers.getById(withPayment)).has_value());
  EXPECT_FALSE(await(suppliers.getById(clean)).has_value());
}

}  // namespace
}  // namespace morvado::testing
