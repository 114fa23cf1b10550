// The products table's row actions in both forms, and the staff member named
// on the stock movements the item editor writes.
#include "features/inventory/presentation/item_editor.h"
#include "features/inventory/presentation/item_row_actions.h"
#include "features/inventory/presentation/items_screen.h"
#include "features/inventory/presentation/label_print_dialog.h"
#include "features/staff/data/current_staff.h"
#include "features/staff/data/staff_settings.h"
#include "items_table_probe.h"
#include "stock_screen_fixture.h"

#include <QMenu>
#include <QPushButton>

namespace morvado::testing {
namespace {

// Helpers that find open menus and dialogs among the application's windows, since the screen opens
// them itself and hands out no pointer.
class ItemsScreenActionsTest : public StockScreenTest {
 protected:
  static QStringList entries(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    return texts;
  }
  // Clicks the entry as the shop does; the menu closes.
  static void choose(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
      if (action->text() == text) {
        // A real click at the entry's place in the menu, so the menu's own mouse handling runs and
        // closes it, which triggering the action directly would not do.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        return;
      }
    }
    ADD_FAILURE() << "no menu entry " << text.toStdString();
  }
  // Gives the first visible top-level window of type D, or null, so it can be polled until the
  // dialog appears. With QDialog as D it matches any dialog, and the caller has to check which one
  // it got.
  template <class D>
  static D* shownDialog() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* dialog = dynamic_cast<D*>(window); dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
  }
  // Rejects the open dialogs, so that the next search can't find one left over from the step
  // before.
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
  const ItemsTableProbe probe(screen);
  ASSERT_EVENTUALLY(probe.rows() == 1);
  // The wide form has three separate buttons, whose tooltips are longer than the menu's entries:
  // "Edit Product" here, "Edit" there.
  EXPECT_EQ(probe.tooltips(0), (QStringList{"Print Label", "Edit Product", "Delete Product"}));

  // kButtonsFrom is the smallest width that still shows the three buttons. One pixel less gives
  // the single "Actions" button, and exactly that width, tried further down, gives three again.
  probe.narrowActions(ItemRowActions::kButtonsFrom - 1);
  ASSERT_EQ(probe.actions(0).size(), 1u);
  EXPECT_EQ(probe.tooltips(0), QStringList{"Actions"});
  // The table may lay out its columns again while the test waits, so each step narrows the cell again.
  const auto narrowMenu = [&]() -> QMenu* {
    probe.narrowActions(ItemRowActions::kButtonsFrom - 1);
    // No row action is named for the menu button, so it is looked up with nullopt.
    const std::optional<ItemRowActions::Target> menuButton = probe.action(0, std::nullopt);
    if (!menuButton) return nullptr;
    probe.click(*menuButton);
    return ItemsTableProbe::shownMenu();
  };
  QMenu* menu = narrowMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(entries(menu), (QStringList{"Print Label", "Edit", "Delete"}));
  menu->close();
  probe.narrowActions(ItemRowActions::kButtonsFrom);
  EXPECT_EQ(probe.actions(0).size(), 3u);

  // The assignment inside the assertion is intended: the menu is opened afresh for each entry,
  // because choosing one closes it.
  ASSERT_TRUE(menu = narrowMenu());
  choose(menu, "Print Label");
  ASSERT_EVENTUALLY(shownDialog<LabelPrintDialog>());
  closeDialogs();
  ASSERT_TRUE(menu = narrowMenu());
  choose(menu, "Edit");
  ASSERT_EVENTUALLY(shownDialog<ItemEditor>());
  EXPECT_EQ(shownDialog<ItemEditor>()->nameField()->text(), "Tea");
  closeDialogs();
  ASSERT_TRUE(menu = narrowMenu());
  choose(menu, "Delete");
  QDialog* confirm = nullptr;
  // Sets confirm again on each poll, and checks the name because the search accepts any visible
  // dialog.
  ASSERT_EVENTUALLY((confirm = shownDialog<QDialog>()) && confirm->objectName() == "deleteItemDialog");
  for (QPushButton* button : confirm->findChildren<QPushButton*>()) {
    if (button->text() == "Delete") button->click();
  }
  // The delete finishes after the click, so the table is read until it is empty.
  ASSERT_EVENTUALLY(await(db->select(db->items()).get()).empty());
}

// An EAN-13 label of a twelve-digit code prints thirteen digits: the dialog says which, so the shop knows the
// scan of that label is this item.
TEST_F(ItemsScreenActionsTest, TheLabelDialogSaysWhichCodeAnEan13LabelPrints) {
  const std::int64_t drinks = addCategory("Drinks");
  // Twelve digits lack the check digit. Weighted 1 and 3 in turn they give
  // 8+27+0+3+2+9+4+15+6+21+8+27 = 130, already a multiple of ten, so the digit is 0.
  addItem({.name = "Ghee", .code = QStringLiteral("890123456789"), .categoryId = drinks});
  auto* screen = new ItemsScreen(
      container, [](const QString&) {}, &host);
  screen->resize(1366, 768);
  screen->show();
  const ItemsTableProbe probe(screen);
  ASSERT_EVENTUALLY(probe.rows() == 1);
  probe.click(*probe.action(0, ItemRowAction::printLabel));
  LabelPrintDialog* dialog = nullptr;
  ASSERT_EVENTUALLY((dialog = shownDialog<LabelPrintDialog>()) != nullptr);
  // The dialog starts on a type that prints the code unchanged, so there is nothing to explain
  // until EAN-13 is chosen.
  EXPECT_FALSE(dialog->printedCodeNote()->isVisible()) << "Code 128 prints the code as it is";
  dialog->chooseType(LabelBarcodeType::ean13);
  EXPECT_TRUE(dialog->printedCodeNote()->isVisible());
  EXPECT_EQ(dialog->printedCodeNote()->text(),
            QStringLiteral("Prints 8901234567890: the EAN-13 check digit 0 follows the item's code 890123456789."));
  closeDialogs();
}

// One way the shop may be set up, with the name expected on the movement; nullopt means that no
// staff member is recorded.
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
    // Ravi is set in both cases, so the login switch alone decides whether his name is recorded.
    container.notifier(currentStaffProvider)->set(StaffUser{.id = 7, .name = QStringLiteral("Ravi")});
    const std::int64_t id = addItem({.name = "Tea", .stock = 10, .categoryId = drinks});
    auto* dialog = new ItemEditor(container, {.item = item(id), .wholesalePrice = std::nullopt, .presets = {}}, &host);
    dialog->show();
    // The form must have its category before the save, and the categories load after show().
    ASSERT_EVENTUALLY_EQ(dialog->categoryBox()->currentText(), "Drinks");
    dialog->stockField()->setText("7");
    dialog->save();
    ASSERT_EVENTUALLY(!dialog->isVisible());
    // The second case still sees the first one's movements, so the last entry is taken and matched
    // against this round's item.
    const std::vector<StockMovement> moved = movements();
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(moved.back().itemId, id);
    // The field holds the new stock, not a difference: from 10 to 7 is recorded as -3.
    EXPECT_EQ(moved.back().change, -3);
    EXPECT_EQ(moved.back().staffName, c.recorded);
  }
}

}  // namespace
}  // namespace morvado::testing
