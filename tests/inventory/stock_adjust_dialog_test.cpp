/*
 * Checks manual stock changes at three levels: the function that validates a typed quantity, the
 * dialog that uses it, and the save that checks once more while writing. An accepted change
 * updates the item's stock and adds one movement holding the change, the balance after it, an
 * optional note and the staff name. The dialog follows stock changes made elsewhere while it is
 * open, so its preview and checks use the current stock, not the stock it opened with. Saving
 * finishes later than the call, so tests wait for the dialog's result or the new movement. The
 * last test covers the history dialog that lists these movements.
 */
#include "features/inventory/data/stock_adjustment.h"
#include "features/inventory/data/stock_ledger.h"
#include "features/inventory/data/stock_screen_queries.h"
#include "features/inventory/presentation/item_history_dialog.h"
#include "features/inventory/presentation/movement_tile.h"
#include "features/inventory/presentation/stock_adjust_dialog.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/apply_theme.h"
#include "features/staff/data/current_staff.h"
#include "stock_screen_fixture.h"
#include "support/clipped_texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

namespace morvado::testing {
namespace {

class StockAdjustDialogTest : public StockScreenTest {
 protected:
  // The dialog as the stock screen opens it: while the screen's item list is watched.
  StockAdjustDialog* open(std::int64_t itemId) {
    // Read at the moment of opening, so later changes to the stock must reach the dialog by
    // another way.
    const Item shown = item(itemId);
    auto* dialog = new StockAdjustDialog(container, shown, &host);
    dialog->show();
    return dialog;
  }
  static void type(StockAdjustDialog* dialog, const QString& text) {
    dialog->quantityField()->setText(text);
    // QLineEdit sends textEdited only for a user's typing and not for setText, so it is sent by
    // hand to make the dialog react.
    emit dialog->quantityField()->textEdited(text);
  }
};

TEST(StockAdjustment, ErrorsComeInTheirOrder) {
  Item nos;
  nos.stockQty = 4;
  // Copied after the stock is set, so both items have 4 and differ only in their unit.
  Item kilos = nos;
  kilos.sellUnit = "KGS";
  // The checks run in a fixed order: a usable number first, then whole units, then the stock.
  // Taking out 9.5 of 4 breaks the last two rules, and the whole-unit message wins. Zero is
  // refused except for a count, where it means that the shelf is empty. Taking out exactly what is
  // there is allowed.
  const struct {
    const char* name;
    // Refers to the items above, which outlive the table.
    const Item& item;
    StockMovementType type;
    const char* quantity;
    std::optional<QString> error;
  } cases[] = {
      {"nothing typed", nos, StockMovementType::stockIn, "", "Enter a quantity"},
      {"two points", kilos, StockMovementType::stockIn, "1.2.3", "Enter a quantity"},
      {"zero in", nos, StockMovementType::stockIn, "0", "Enter a quantity"},
      {"zero out", nos, StockMovementType::stockOut, "0", "Enter a quantity"},
      {"zero damaged", nos, StockMovementType::damage, " 0 ", "Enter a quantity"},
      {"counted to zero", nos, StockMovementType::count, "0", std::nullopt},
      {"a fraction of a whole unit before the stock", nos, StockMovementType::stockOut, "9.5",
       "NOS — Numbers (standard count) must be a whole number"},
      {"a fraction of a kilogram", kilos, StockMovementType::stockIn, "1.5", std::nullopt},
      {"more out than there is", kilos, StockMovementType::stockOut, "5", "Only 4 kg in stock"},
      {"all of it out", kilos, StockMovementType::damage, "4", std::nullopt},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(stockAdjustmentError(test.item, test.type, test.quantity), test.error);
  }
}

TEST_F(StockAdjustDialogTest, EachKindWritesOneMovementOfItsTypeAndSign) {
  // The user types a positive amount and the kind decides the sign. A count is the new total
  // instead: counting 6 where 10 were recorded gives a change of 6 - 10 = -4.
  const struct {
    StockMovementType type;
    const char* quantity;
    double change;
    double after;
  } cases[] = {
      {StockMovementType::stockIn, "2.5", 2.5, 12.5},
      {StockMovementType::stockOut, "3", -3, 7},
      {StockMovementType::damage, "0.25", -0.25, 9.75},
      {StockMovementType::count, "6", -4, 6},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.type.storageCode().toStdString());
    const std::int64_t id = addItem({.name = "Flour", .stock = 10, .sellUnit = "KGS"});
    // Movements of earlier cases stay in the database, so each case compares with the number
    // before it.
    const std::size_t before = movements().size();
    StockAdjustDialog* dialog = open(id);
    dialog->chooseKind(test.type);
    type(dialog, test.quantity);
    // A note of spaces only is stored as no note.
    dialog->noteField()->setText("   ");
    dialog->save();
    ASSERT_EVENTUALLY(dialog->result() == QDialog::Accepted);
    const std::vector<StockMovement> all = movements();
    // Ends the test if no movement was added, as the checks on back() would otherwise look at an
    // earlier case's row.
    ASSERT_EQ(all.size(), before + 1);
    EXPECT_EQ(all.back().itemId, id);
    EXPECT_EQ(all.back().type, test.type.storageCode());
    EXPECT_DOUBLE_EQ(all.back().change, test.change);
    EXPECT_DOUBLE_EQ(all.back().balanceAfter, test.after);
    EXPECT_EQ(all.back().note, std::nullopt);
    EXPECT_DOUBLE_EQ(item(id).stockQty, test.after);
    delete dialog;
  }
}

// The colour at the middle of a chip's left edge, inside its border: where its fill shows.
QColor chipFill(QPushButton* chip) { return chip->grab().toImage().pixelColor(4, chip->height() / 2); }

TEST_F(StockAdjustDialogTest, TheKindChipsShowTheirWholeNamesAndTheChosenOneIsFilled) {
  applyTheme(AppTheme::themeFor(false), &host);  // the register's look, as the app puts it on every window
  const std::int64_t id = addItem({.name = "Flour", .stock = 10, .sellUnit = "KGS"});
  StockAdjustDialog* dialog = open(id);
  // Lets the pending layout and style changes take effect, so that texts are measured and chips
  // drawn in their final form.
  QCoreApplication::processEvents();
  EXPECT_TRUE(clippedTexts(dialog).empty());
  QPushButton* damaged = dialog->chip(StockMovementType::damage);
  QPushButton* stockIn = dialog->chip(StockMovementType::stockIn);
  // No kind has been picked yet, so this also shows that the dialog starts on stock in.
  EXPECT_NE(chipFill(stockIn), chipFill(damaged)) << "the chosen kind looks chosen";
  QTest::mouseClick(damaged, Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(chipFill(damaged), AppTheme::primaryOf(dialog));
  // Only one kind can be chosen, so the chip chosen before must lose the primary colour.
  EXPECT_NE(chipFill(stockIn), AppTheme::primaryOf(dialog));
  delete dialog;
}

TEST_F(StockAdjustDialogTest, AnAdjustmentRecordsWhoMadeIt) {
  // Staff login is switched on and awaited before somebody is signed in, so both are settled when
  // the dialog opens.
  await(container.notifier(staffLoginEnabledProvider)->set(true));
  container.notifier(currentStaffProvider)->set(StaffUser{.id = 3, .name = QStringLiteral("Asha")});
  const std::int64_t id = addItem({.name = "Flour", .stock = 10, .sellUnit = "KGS"});
  StockAdjustDialog* dialog = open(id);
  // No kind is chosen here; the dialog's first one, stock in, applies.
  type(dialog, "2");
  dialog->save();
  ASSERT_EVENTUALLY(dialog->result() == QDialog::Accepted);
  EXPECT_EQ(movements().back().staffName, QStringLiteral("Asha"));
  delete dialog;
}

TEST_F(StockAdjustDialogTest, ErrorsStayInTheDialogAndWriteNothing) {
  const std::int64_t id = addItem({.name = "Rice", .stock = 4, .sellUnit = "KGS"});
  StockAdjustDialog* dialog = open(id);
  dialog->chooseKind(StockMovementType::stockOut);
  type(dialog, "5");
  // While typing, the preview just shows 4 - 5 = -1; the limit is enforced on saving.
  EXPECT_EQ(dialog->newStockText(), "New stock: -1 kg");
  dialog->save();
  EXPECT_EQ(dialog->errorText(), "Only 4 kg in stock");
  type(dialog, "1.2.3");
  // Editing clears the error of the last attempt, and a text that is no number leaves the preview
  // empty.
  EXPECT_EQ(dialog->errorText(), "");
  EXPECT_EQ(dialog->newStockText(), "");
  dialog->save();
  EXPECT_EQ(dialog->errorText(), "Enter a quantity");
  EXPECT_TRUE(dialog->isVisible());
  // Both attempts were refused before anything was written, so the history is still empty.
  EXPECT_TRUE(movements().empty());
}

TEST_F(StockAdjustDialogTest, PhysicalCountStartsFromTheStockAndRecordsAnUnchangedCount) {
  const std::int64_t id = addItem({.name = "Sugar", .stock = 2.5, .sellUnit = "KGS"});
  StockAdjustDialog* dialog = open(id);
  dialog->chooseKind(StockMovementType::count);
  // Choosing the count fills in the stock on record, so the user only corrects what differs.
  EXPECT_EQ(dialog->quantityField()->text(), "2.5");
  type(dialog, "1");
  dialog->chooseKind(StockMovementType::count);  // chosen again: filled again
  EXPECT_EQ(dialog->quantityField()->text(), "2.5");
  dialog->save();
  ASSERT_EVENTUALLY_EQ(movements().size(), 1u);
  EXPECT_EQ(movements()[0].type, "count");
  // A count that matches the stock is still written, with a change of 0, so the history shows that
  // the shelf was counted.
  EXPECT_EQ(movements()[0].change, 0);
}

TEST_F(StockAdjustDialogTest, SalesMadeWhileTheDialogIsOpenAreKeptAndChecked) {
  const std::int64_t id = addItem({.name = "Eggs", .stock = 10});
  StockAdjustDialog* dialog = open(id);
  // Sold past the dialog, straight through the ledger, so the stock falls from 10 to 7 while the
  // dialog is open.
  await(StockLedger::adjust(*db, {.itemId = id, .delta = -3, .type = StockMovementType::sale, .refId = 1}));
  dialog->chooseKind(StockMovementType::stockOut);
  type(dialog, "9");
  // The new stock reaches the dialog a little later, hence the wait. The preview then shows 7 - 9
  // = -2; with the opening stock it would show 1 and the save would pass.
  ASSERT_EVENTUALLY_EQ(dialog->newStockText(), "New stock: -2 nos");
  dialog->save();
  EXPECT_EQ(dialog->errorText(), "Only 7 nos in stock");

  dialog->chooseKind(StockMovementType::stockIn);
  type(dialog, "5");
  dialog->save();
  dialog->save();  // a second press while the first saves does nothing
  ASSERT_EVENTUALLY(dialog->result() == QDialog::Accepted);
  // 7 + 5 = 12. Working from the stock at opening would give 15, and saving twice would give 17.
  EXPECT_EQ(item(id).stockQty, 12);
  ASSERT_EQ(movements().size(), 2u);
  EXPECT_EQ(movements()[1].balanceAfter, 12);
}

TEST_F(StockAdjustDialogTest, TheSaveChecksTheStockAgainAsItWrites) {
  const std::int64_t id = addItem({.name = "Bread", .stock = 2});
  // Shown with 5 in stock; 3 were sold since.
  const std::optional<QString> refused =
      await(saveStockAdjustment(*db, {.itemId = id, .type = StockMovementType::stockOut, .quantity = 5}));
  EXPECT_EQ(refused, "Only 2 nos in stock");
  EXPECT_TRUE(movements().empty());
  EXPECT_EQ(item(id).stockQty, 2);
}

TEST_F(StockAdjustDialogTest, ItemHistoryListsTheItemsMovementsNewestFirst) {
  const std::int64_t id = addItem({.name = "Milk", .stock = 1, .sellUnit = "LTR"});
  const std::int64_t other = addItem({.name = "Other", .stock = 1});
  // Opened before there are any movements, so the same dialog has to switch from the empty text to
  // the list as they arrive.
  auto* empty = new ItemHistoryDialog(container, item(id), &host);
  // The test does not show the dialog itself, so isVisible would be false for all its parts;
  // isVisibleTo asks whether the label would appear along with it.
  ASSERT_EVENTUALLY(empty->findChild<QLabel*>("emptyHistory")->isVisibleTo(empty));
  EXPECT_EQ(empty->findChild<QLabel*>("emptyHistory")->text(), "No changes recorded yet");

  await(StockLedger::adjust(*db, {.itemId = id, .delta = 1.5, .type = StockMovementType::stockIn}));
  // A movement of another item; the list below must stay at 2 rows although 3 movements exist.
  await(StockLedger::adjust(*db, {.itemId = other, .delta = 1, .type = StockMovementType::stockIn}));
  await(StockLedger::adjust(
      *db, {.itemId = id, .delta = -0.5, .type = StockMovementType::damage, .note = QStringLiteral("Spilt")}));
  auto* list = empty->findChild<QListView*>("itemHistoryList");
  ASSERT_TRUE(list);
  ASSERT_EVENTUALLY(list->model()->rowCount() == 2 && list->isVisibleTo(empty));
  EXPECT_FALSE(empty->findChild<QLabel*>("emptyHistory")->isVisibleTo(empty));
  const auto tileText = [list](int row, MovementListModel::Role role) { return list->model()->index(row, 0).data(role).toString(); };
  EXPECT_EQ(tileText(0, MovementListModel::titleRole), "Damaged / expired");
  // The sign is the typographic minus U+2212, not a hyphen, so a comparison with "-0.5" would
  // fail.
  EXPECT_EQ(tileText(0, MovementListModel::changeRole), "\u22120.5");
  // The older movement comes second: 1 + 1.5 = 2.5, the balance right after it and not today's 2.
  EXPECT_EQ(tileText(1, MovementListModel::balanceRole), "→ 2.5");
}

}  // namespace
}  // namespace morvado::testing
