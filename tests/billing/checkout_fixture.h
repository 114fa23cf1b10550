// What the checkout tests share: a register run on a fresh folder (restartable,
// see NumberingTest) with a small catalogue — tea made from milk and sugar by
// its recipe, rice sold by weight, a customer — and short ways to build carts
// and read back what a checkout stored.
#pragma once

#include "billing/numbering_fixture.h"
#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/customers_table.h"
#include "core/database/generated/items_table.h"
#include "core/database/generated/recipe_ingredients_table.h"
#include "core/database/generated/stock_movements_table.h"
#include "features/billing/data/billing_state.h"
#include "features/billing/data/checkout_bill_writer.h"
#include "features/customers/data/customer_repository.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvado::testing {

class CheckoutTest : public NumberingTest {
 protected:
  std::shared_ptr<CheckoutBillWriter> writer() { return container->read(checkoutBillWriterProvider); }
  CustomerRepository customers() { return *container->read(customerRepositoryProvider); }

  std::int64_t addItem(const QString& name, double price, double stock, ItemsCompanion extra = {}) {
    if (categoryId_ == 0) {
      categoryId_ = await(db()->insert(db()->categories(), CategoriesCompanion::insert(QStringLiteral("General"))));
    }
    extra.name = name;
    extra.categoryId = categoryId_;
    extra.price = price;
    extra.stockQty = stock;
    return await(db()->insert(db()->items(), std::move(extra)));
  }
  Item item(std::int64_t id) { return await(db()->select(db()->items()).where(db()->items().id.equals(id)).getSingle()); }
  void addIngredient(std::int64_t itemId, std::int64_t ingredientId, double quantity) {
    await(db()->insert(db()->recipeIngredients(), RecipeIngredientsCompanion::insert(itemId, ingredientId, quantity)));
  }
  std::int64_t addCustomer(const QString& name, const QString& phone, CustomersCompanion extra = {}) {
    extra.name = name;
    extra.phone = phone;
    return await(db()->insert(db()->customers(), std::move(extra)));
  }
  Customer customer(std::int64_t id) { return *await(customers().getById(id)); }

  // A line of the catalogue item as it is now.
  CartItem line(std::int64_t itemId, double quantity) { return {.item = item(itemId), .quantity = quantity}; }
  // A line typed at the counter, of no catalogue item.
  static CartItem typedLine(const QString& name, double price) {
    return {.item = Item{.id = 0, .name = name, .price = price}, .quantity = 1};
  }

  Task<std::optional<BillWithItems>> checkOut(BillingState cart, CheckoutFields fields = {.paymentMode = "Cash"}) {
    return writer()->writeBill(std::move(cart), std::move(fields));
  }
  // The sentence a refused or failed checkout ends with, or "stored".
  std::string failureOf(BillingState cart, CheckoutFields fields = {.paymentMode = "Cash"}) {
    try {
      await(checkOut(std::move(cart), std::move(fields)));
    } catch (const std::exception& error) {
      return error.what();
    }
    return "stored";
  }

  std::int64_t count(const QString& table) {
    const std::vector<QueryRow> rows =
        await(db()->customSelect(QStringLiteral("SELECT COUNT(*) AS c FROM ") + table).get());
    return rows.front().read<std::int64_t>(QStringLiteral("c"));
  }
  std::vector<StockMovement> movements() {
    return await(db()->select(db()->stockMovements()).orderBy({db()->stockMovements().id.asc()}).get());
  }
  std::vector<BillItem> lineRows(std::int64_t billId) {
    const auto& lines = db()->billItems();
    return await(db()->select(lines).where(lines.billId.equals(billId)).orderBy({lines.id.asc()}).get());
  }
  Bill billRow(std::int64_t id) { return await(db()->select(db()->bills()).where(db()->bills().id.equals(id)).getSingle()); }
  // Every stock movement of the item fails from now on.
  void failStockWritesOf(std::int64_t itemId) {
    await(db()->customStatement(QStringLiteral("CREATE TRIGGER fail_stock BEFORE INSERT ON stock_movements "
                                               "WHEN NEW.item_id = %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                                    .arg(itemId)));
  }
  void stopFailing() { await(db()->customStatement(QStringLiteral("DROP TRIGGER fail_stock"))); }

  std::int64_t tea = addItem(QStringLiteral("Tea"), 20, 50, {.taxPercent = 5.0, .hsnCode = QStringLiteral("0902")});
  std::int64_t milk = addItem(QStringLiteral("Milk"), 60, 10, {.sellUnit = QStringLiteral("LTR")});
  std::int64_t sugar = addItem(QStringLiteral("Sugar"), 45, 5, {.sellUnit = QStringLiteral("KGS")});
  std::int64_t rice = addItem(QStringLiteral("Rice"), 80, 20, {.sellUnit = QStringLiteral("KGS"), .costPrice = 60.0});
  std::int64_t asha = addCustomer(QStringLiteral("Asha"), QStringLiteral("98400 12345"),
                                  {.totalSpend = 100.0, .visitCount = 1, .loyaltyPoints = 4});

 private:
  std::int64_t categoryId_ = 0;
};

}  // namespace morvado::testing
