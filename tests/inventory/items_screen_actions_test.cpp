// The products table's row actions in both forms, and the staff member named
// on the stock movements the item editor writes.
#include "features/inventory/presentation/item_editor.h"
#include "features/inventory/presentation/item_row_actions.h"
#include "features/inventory/presentation/items_screen.h"
#include "features/inventory/presentation/label_print_dialog.h"
#include "features/staff/data/current_staff.h"
#include "features/staff/data/staff_settings.h"
#include "stock_screen_fixture.h"

#include <QMenu>
#include <QPushButton>

namespace morvado::testing {
namespace {

class ItemsScreenActionsTest : public StockScreenTest {
 protected:
  ItemRowActions* rowActions(ItemsScreen* screen) {
    QTableWidget* table = screen->table();
    return dynamic_cast<ItemRowActions*>(table->cellWidget(0, table->columnCount() - 1));
  }
  static QAction* entry(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
      if (action->text() == text) return action;
    }
    ADD_FAILURE() << "no menu entry " << text.toStdString();
    return nullptr;
  }
  template <class D>
  static D* shownDialog() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* dialog = dynamic_cast<D*>(window); dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
  }
  static void closeDialogs() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()) dialog->reject();
    }
  }
};

TEST_F(ItemsScreenActionsTest, ANarrowCellOffersTheRowsActionsInAMenuAndEachRuns) {
  const std::int64_t drinks = addCategory("Drinks");
  addItem({.name = "Tea", .categoryId = drinks});
  auto* screen = new ItemsScreen(
      container, [](const QString&) {}, &host);
  screen->resize(1200, 700);
  screen->show();
  ASSERT_EVENTUALLY(screen->table()->rowCount() == 1 && rowActions(screen));
  ItemRowActions* cell = rowActions(screen);
  EXPECT_FALSE(cell->showsMenu());
  QStringList tooltips;
  for (QToolButton* button : cell->buttons()) tooltips << button->toolTip();
  EXPECT_EQ(tooltips, (QStringList{"Print Label", "Edit Product", "Delete Product"}));

  cell->resize(ItemRowActions::kButtonsFrom - 1, 40);
  ASSERT_TRUE(cell->showsMenu());
  EXPECT_EQ(cell->menuButton()->toolTip(), "Actions");
  QStringList entries;
  for (QAction* action : cell->menu()->actions()) entries << action->text();
  EXPECT_EQ(entries, (QStringList{"Print Label", "Edit", "Delete"}));
  cell->resize(ItemRowActions::kButtonsFrom, 40);
  EXPECT_FALSE(cell->showsMenu());

  // The table may redraw its rows while the test waits, so each step takes the row's current cell.
  const auto narrowMenu = [&] {
    ItemRowActions* current = rowActions(screen);
    current->resize(ItemRowActions::kButtonsFrom - 1, 40);
    return current->menu();
  };
  entry(narrowMenu(), "Print Label")->trigger();
  ASSERT_EVENTUALLY(shownDialog<LabelPrintDialog>());
  closeDialogs();
  entry(narrowMenu(), "Edit")->trigger();
  ASSERT_EVENTUALLY(shownDialog<ItemEditor>());
  EXPECT_EQ(shownDialog<ItemEditor>()->nameField()->text(), "Tea");
  closeDialogs();
  entry(narrowMenu(), "Delete")->trigger();
  QDialog* confirm = nullptr;
  ASSERT_EVENTUALLY((confirm = shownDialog<QDialog>()) && confirm->objectName() == "deleteItemDialog");
  for (QPushButton* button : confirm->findChildren<QPushButton*>()) {
    if (button->text() == "Delete") button->click();
  }
  ASSERT_EVENTUALLY(await(db->select(db->items()).get()).empty());
}

// An EAN-13 label of a twelve-digit code prints thirteen digits: the dialog says which, so the shop knows the
// scan of that label is this item.
TEST_F(ItemsScreenActionsTest, TheLabelDialogSaysWhichCodeAnEan13LabelPrints) {
  const std::int64_t drinks = addCategory("Drinks");
  addItem({.name = "Ghee", .categoryId = drinks, .code = QStringLiteral("890123456789")});
  auto* screen = new ItemsScreen(
      container, [](const QString&) {}, &host);
  screen->resize(1366, 768);
  screen->show();
  ASSERT_EVENTUALLY(screen->table()->rowCount() == 1 && rowActions(screen));
  rowActions(screen)->buttons().front()->click();
  LabelPrintDialog* dialog = nullptr;
  ASSERT_EVENTUALLY((dialog = shownDialog<LabelPrintDialog>()) != nullptr);
  EXPECT_FALSE(dialog->printedCodeNote()->isVisible()) << "Code 128 prints the code as it is";
  dialog->chooseType(LabelBarcodeType::ean13);
  EXPECT_TRUE(dialog->printedCodeNote()->isVisible());
  EXPECT_EQ(dialog->printedCodeNote()->text(),
            QStringLiteral("Prints 8901234567890: the EAN-13 check digit 0 follows the item's code 890123456789."));
  closeDialogs();
}

struct StaffCase {
  const char* title;
  bool pinLogin;
  std::optional<QString> recorded;
};

TEST_F(ItemsScreenActionsTest, AStockEditNamesTheSignedInStaffOnItsMovement) {
  const std::int64_t drinks = addCategory("Drinks");
  const StaffCase cases[] = {
      {"signed in", true, QStringLiteral("Ravi")},
      {"no staff login", false, std::nullopt},
  };
  for (const StaffCase& c : cases) {
    SCOPED_TRACE(c.title);
    await(container.notifier(staffLoginEnabledProvider)->set(c.pinLogin));
    container.notifier(currentStaffProvider)->set(StaffUser{.id = 7, .name = QStringLiteral("Ravi")});
    const std::int64_t id = addItem({.name = "Tea", .stock = 10, .categoryId = drinks});
    auto* dialog = new ItemEditor(container, {.item = item(id), .wholesalePrice = std::nullopt, .presets = {}}, &host);
    dialog->show();
    ASSERT_EVENTUALLY_EQ(dialog->categoryBox()->currentText(), "Drinks");
    dialog->stockField()->setText("7");
    dialog->save();
    ASSERT_EVENTUALLY(!dialog->isVisible());
    const std::vector<StockMovement> moved = movements();
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(moved.back().itemId, id);
    EXPECT_EQ(moved.back().change, -3);
    EXPECT_EQ(moved.back().staffName, c.recorded);
  }
}

}  // namespace
}  // namespace morvado::testing
