/*
 * Checks the quantity suggested for a low item, then drives the whole reorder flow from the stock
 * screen's button to a stored draft order. Control passes from the button to a supplier choice, or
 * to the supplier form when there is no supplier, then to the reorder dialog and at last to a
 * snack bar message. Each dialog opens some time after the action that leads to it, so a test
 * waits for it before using it. The item list must also have loaded before the button is pressed,
 * which waitForItems sees to.
 */
#include "core/database/generated/purchase_order_lines_table.h"
#include "core/database/generated/purchase_orders_table.h"
#include "core/database/generated/suppliers_table.h"
#include "features/inventory/data/reorder_suggestion.h"
#include "features/inventory/data/stock_screen_queries.h"
#include "features/inventory/presentation/stock_screen.h"
#include "features/purchases/presentation/reorder_dialog.h"
#include "features/purchases/presentation/supplier_dialogs.h"
#include "features/purchases/presentation/supplier_picker.h"
#include "stock_screen_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace morvado::testing {
namespace {

Item itemOf(std::optional<double> threshold, double stock, const char* unit = "NOS") {
  Item item;
  item.lowStockThreshold = threshold;
  item.stockQty = stock;
  item.sellUnit = unit;
  return item;
}

TEST(ReorderSuggestion, OrdersUpToTwiceTheLevelInTheItemsUnit) {
  // The suggestion is twice the level less the stock. Without a threshold the doubled level works
  // out as 20, so stock 3 gives 17 and stock -4 gives 24. A whole unit rounds 17.5 up to 18, while
  // kilograms keep 4 - 0.75 = 3.25. A result of 0, or a sliver such as 2 - 1.9999, becomes 1.
  const struct {
    Item item;
    const char* text;
  } cases[] = {
      {itemOf(std::nullopt, 3), "17"},
      {itemOf(std::nullopt, 2.5), "18"},
      {itemOf(std::nullopt, -4), "24"},
      {itemOf(2, 0.75, "KGS"), "3.25"},
      {itemOf(0, 0), "1"},
      {itemOf(1, 1.9999, "KGS"), "1"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    EXPECT_EQ(suggestedReorderText(test.item), test.text);
  }
}

class ReorderFlowTest : public StockScreenTest {
 protected:
  ReorderFlowTest() {
    // Routes the screen wants to open are collected in pushed, so a test can check them without
    // any navigation taking place.
    screen = new StockScreen(
        container, std::nullopt, [this](const QString& to) { pushed << to; }, &host);
    screen->show();
  }
  std::int64_t addSupplier(const QString& name, bool active = true) {
    return await(db->insert(db->suppliers(), SuppliersCompanion::insert(name, {.isActive = active})));
  }
  // A list that is still loading or has failed counts as 0 items, so waiting only proves something
  // for a count above zero.
  void waitForItems(std::size_t count) {
    const auto listed = [this] {
      const StockItems items = container.read(stockItemsProvider).valueOr(nullptr);
      return items ? items->size() : 0;
    };
    ASSERT_EVENTUALLY_EQ(listed(), count);
  }

  StockScreen* screen;
  QStringList pushed;
};

TEST_F(ReorderFlowTest, NothingLowOnlySaysSo) {
  // Without a threshold of its own the item is held to the default level, and 50 lies well above
  // it.
  addItem({.name = "Plenty", .stock = 50});
  waitForItems(1);
  screen->reorderButton()->click();
  ASSERT_EVENTUALLY_EQ(snackBarText(), "Nothing is low on stock");
  EXPECT_EQ(openDialog<SupplierChoiceDialog>(), nullptr);
}

TEST_F(ReorderFlowTest, TheTickedItemsBecomeADraftOrderAtTheirCost) {
  // An inactive supplier must not be offered, which is why the choice list below holds one entry,
  // not two.
  addSupplier("Old Traders", false);
  const std::int64_t supplier = addSupplier("Metro Wholesale");
  // Four items are low, each for a different outcome: milk gets a typed quantity, salt keeps its
  // suggestion, tea is unticked and yeast has its quantity cleared.
  const std::int64_t milk = addItem({.name = "Milk", .stock = 1, .sellUnit = "LTR", .costPrice = 48});
  const std::int64_t salt = addItem({.name = "Salt", .stock = 0, .lowStockThreshold = 4});
  const std::int64_t tea = addItem({.name = "Tea", .stock = 2});
  const std::int64_t zero = addItem({.name = "Yeast", .stock = 3, .costPrice = 5});
  addItem({.name = "Plenty", .stock = 50});
  waitForItems(5);
  screen->reorderButton()->click();

  ASSERT_EVENTUALLY(openDialog<SupplierChoiceDialog>() != nullptr);
  QListWidget* suppliers = openDialog<SupplierChoiceDialog>()->list();
  ASSERT_EQ(suppliers->count(), 1);
  // The signal is sent directly, which makes the choice without working out where the row lies on
  // screen.
  emit suppliers->itemClicked(suppliers->item(0));

  ASSERT_EVENTUALLY(openDialog<ReorderDialog>() != nullptr);
  ReorderDialog* dialog = openDialog<ReorderDialog>();
  EXPECT_EQ(dialog->windowTitle(), "Order from Metro Wholesale");
  // Milk has no threshold: 20 - 1 = 19. Salt has a level of 4 and no stock, so 2 * 4 - 0 = 8.
  EXPECT_EQ(dialog->quantityField(milk)->text(), "19");
  EXPECT_EQ(dialog->quantityField(salt)->text(), "8");
  dialog->checkBox(tea)->setChecked(false);
  EXPECT_FALSE(dialog->quantityField(tea)->isEnabled());
  dialog->quantityField(milk)->setText("12.5");
  // The row stays ticked, but without a quantity it adds no line and does not hold up the order.
  dialog->quantityField(zero)->setText("");
  dialog->createButton()->click();

  // The draft is created after the click returns, so the tables are read only once the message has
  // come.
  ASSERT_EVENTUALLY(snackBarText().startsWith("Draft PO #"));
  const std::vector<PurchaseOrder> orders = await(db->select(db->purchaseOrders()).get());
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].supplierId, supplier);
  EXPECT_EQ(orders[0].status, "draft");
  EXPECT_EQ(snackBarText(), QStringLiteral("Draft PO #%1 created for Metro Wholesale").arg(orders[0].id));
  const std::vector<PurchaseOrderLine> lines =
      await(db->select(db->purchaseOrderLines()).orderBy({db->purchaseOrderLines().id.asc()}).get());
  // Plenty was not low, tea was unticked and yeast had no quantity, so two of the five items
  // remain.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].itemId, milk);
  EXPECT_EQ(lines[0].quantity, 12.5);
  EXPECT_EQ(lines[0].unitCost, 48);
  EXPECT_EQ(lines[1].itemId, salt);
  EXPECT_EQ(lines[1].quantity, 8);
  // Salt was added without a cost price, and its line is stored at 0 instead of being refused.
  EXPECT_EQ(lines[1].unitCost, 0);

  EXPECT_EQ(scaffoldMessengerKey()->current()->actionLabel(), "View");
  // Runs the action behind the View button; it leads to the supplier's page, not to one for the
  // order.
  scaffoldMessengerKey()->current()->triggerAction();
  EXPECT_EQ(pushed, QStringList{QStringLiteral("/suppliers/%1").arg(supplier)});
}

TEST_F(ReorderFlowTest, UntickingEveryRowDisablesCreatingAndCancellingCreatesNothing) {
  addSupplier("Metro Wholesale");
  const std::int64_t salt = addItem({.name = "Salt", .stock = 0});
  waitForItems(1);
  screen->reorderButton()->click();
  ASSERT_EVENTUALLY(openDialog<SupplierChoiceDialog>() != nullptr);
  emit openDialog<SupplierChoiceDialog>()->list()->itemClicked(openDialog<SupplierChoiceDialog>()->list()->item(0));
  ASSERT_EVENTUALLY(openDialog<ReorderDialog>() != nullptr);
  ReorderDialog* dialog = openDialog<ReorderDialog>();
  // Salt is the only row, so unticking it leaves nothing to order.
  dialog->checkBox(salt)->setChecked(false);
  EXPECT_FALSE(dialog->createButton()->isEnabled());
  dialog->reject();
  // The flow goes on after the dialog closes, so its end is awaited before checking that no order
  // and no message came of it.
  ASSERT_EVENTUALLY(openDialog<ReorderDialog>() == nullptr);
  EXPECT_EQ(await(db->select(db->purchaseOrders()).get()).size(), 0u);
  EXPECT_EQ(snackBarText(), "");
}

TEST_F(ReorderFlowTest, WithoutSuppliersANewOneIsAddedThroughTheSupplierForm) {
  addItem({.name = "Salt", .stock = 0});
  waitForItems(1);
  screen->reorderButton()->click();
  ASSERT_EVENTUALLY(openDialog<SupplierEditDialog>() != nullptr);
  EXPECT_EQ(openDialog<SupplierEditDialog>()->windowTitle(), "Add supplier");
  // The spaces around the name are trimmed before it is stored and before it reaches the next
  // dialog's title.
  openDialog<SupplierEditDialog>()->nameField()->setText("  Corner Store ");
  openDialog<SupplierEditDialog>()->saveButton()->click();
  // The new supplier is used at once; no choice dialog comes in between.
  ASSERT_EVENTUALLY(openDialog<ReorderDialog>() != nullptr);
  EXPECT_EQ(openDialog<ReorderDialog>()->windowTitle(), "Order from Corner Store");
  const std::vector<Supplier> suppliers = await(db->select(db->suppliers()).get());
  ASSERT_EQ(suppliers.size(), 1u);
  EXPECT_EQ(suppliers[0].name, "Corner Store");
}

}  // namespace
}  // namespace morvado::testing
