/*
 * Drives the products screen, its item editor and its label dialog against a real database. Tests
 * put rows into the database, open a widget, and wait for its content, because loads and saves
 * finish through the event loop. Actions then go through the widgets or their public methods, and
 * the outcome is read from the shown names, the snack bar or the tables. The editor's fixture
 * builds on the screen's, so both share the lookups for dialogs and buttons.
 */
#include "core/database/generated/bill_items_table.h"
#include "features/inventory/data/item_price_preset_repository.h"
#include "features/inventory/data/stock_ledger.h"
#include "features/inventory/presentation/category_panel.h"
#include "features/inventory/presentation/item_editor.h"
#include "features/inventory/presentation/item_reorder.h"
#include "features/inventory/presentation/items_screen.h"
#include "features/inventory/presentation/label_print_dialog.h"
#include "features/inventory/presentation/price_preset_editor.h"
#include "stock_screen_fixture.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace morvado::testing {
namespace {

class ItemsScreenTest : public StockScreenTest {
 protected:
  // The width chooses the layout: 1200 is used for the wide form and 700 for the compact one. The
  // host is resized too, as it is the screen's parent.
  ItemsScreen* open(int width) {
    auto* screen = new ItemsScreen(container, [](const QString&) {}, &host);
    host.resize(width, 700);
    screen->resize(width, 700);
    screen->show();
    return screen;
  }
  // Takes the names in the order shown, so comparing with a list checks the order as well as the
  // content.
  static QStringList names(const ItemsScreen* screen) {
    QStringList shown;
    for (const Item& item : screen->shownItems()) shown << item.name;
    return shown;
  }
  // Returns null while no visible dialog has that object name, which lets a test poll it.
  static QDialog* dialog(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* found = qobject_cast<QDialog*>(window); found && found->isVisible() && found->objectName() == name) {
        return found;
      }
    }
    return nullptr;
  }
  // Clicks the first button whose text matches exactly, and fails the test when there is none, so
  // a renamed button doesn't pass unnoticed.
  static void press(QWidget* parent, const QString& text) {
    for (QPushButton* button : parent->findChildren<QPushButton*>()) {
      if (button->text() == text) return button->click();
    }
    ADD_FAILURE() << "no button " << text.toStdString();
  }
};

TEST_F(ItemsScreenTest, SearchFindsNameOrCodeInAnyCase) {
  const std::int64_t drinks = addCategory("Drinks");
  addItem({.name = "Masala Tea", .code = QString("T-100"), .categoryId = drinks});
  addItem({.name = "Coffee", .code = QString("abc-12"), .categoryId = drinks});
  addItem({.name = "Lemon Soda", .categoryId = drinks});
  ItemsScreen* screen = open(1200);
  ASSERT_EVENTUALLY_EQ(screen->shownItems().size(), 3u);
  const struct {
    const char* query;
    // In the order the rows were added. The single space is searched as it stands and finds the
    // two names that contain one, so Coffee drops out; "t-1" and "ABC" match codes, not names.
    QStringList found;
  } cases[] = {{"ABC", {"Coffee"}}, {"tea", {"Masala Tea"}}, {" ", {"Masala Tea", "Lemon Soda"}}, {"t-1", {"Masala Tea"}},
               {"zzz", {}}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.query);
    screen->searchField()->setText(test.query);
    // Polled, so the test doesn't depend on the filter being applied at once when the text
    // changes.
    ASSERT_EVENTUALLY_EQ(names(screen), test.found);
  }
}

// The shop types small letters of any script; a name written with capitals is found all the same.
TEST_F(ItemsScreenTest, SearchLowersTheLettersOfEveryScript) {
  const std::int64_t bakery = addCategory("Bakery");
  addItem({.name = "Éclair", .categoryId = bakery});
  addItem({.name = "Ölkuchen", .code = QString("ÄB-1"), .categoryId = bakery});
  addItem({.name = "Eclair plain", .categoryId = bakery});
  ItemsScreen* screen = open(1200);
  ASSERT_EVENTUALLY_EQ(screen->shownItems().size(), 3u);
  const struct {
    const char* query;
    // Letters are lowered but accents are kept: "eclair" finds "Eclair plain" and not "Éclair".
    QStringList found;
  } cases[] = {{"é", {"Éclair"}}, {"ÖL", {"Ölkuchen"}}, {"äb", {"Ölkuchen"}}, {"eclair", {"Eclair plain"}}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.query);
    // The queries hold letters outside ASCII as UTF-8 bytes, so they are decoded as such
    // explicitly.
    screen->searchField()->setText(QString::fromUtf8(test.query));
    ASSERT_EVENTUALLY_EQ(names(screen), test.found);
  }
}

// A sale while the table is open changes one product's stock: that row is drawn again, the table is not rebuilt.
TEST_F(ItemsScreenTest, ASaleRedrawsOnlyTheRowWhoseStockChanged) {
  const std::int64_t drinks = addCategory("Drinks");
  addItem({.name = "Tea", .stock = 10, .categoryId = drinks});
  const std::int64_t coffee = addItem({.name = "Coffee", .stock = 10, .categoryId = drinks});
  addItem({.name = "Soda", .stock = 10, .categoryId = drinks});
  ItemsScreen* screen = open(1200);
  // The order matters below: Coffee is row 1, the row whose redraw is expected.
  ASSERT_EVENTUALLY_EQ(names(screen), (QStringList{"Tea", "Coffee", "Soda"}));
  QAbstractItemModel* model = screen->table()->model();
  // Both spies start after the first load, so the filling of the table isn't counted.
  QSignalSpy resets(model, &QAbstractItemModel::modelReset);
  QSignalSpy redrawn(model, &QAbstractItemModel::dataChanged);
  // Goes through the stock ledger and not the screen, so the table has to notice the change by
  // itself: 10 becomes 9.
  await(StockLedger::adjust(*db, {.itemId = coffee, .delta = -1, .type = StockMovementType::sale, .refId = 1}));
  ASSERT_EVENTUALLY_EQ(screen->shownItems()[1].stockQty, 9);
  EXPECT_EQ(resets.count(), 0);
  ASSERT_FALSE(redrawn.isEmpty());
  for (const QList<QVariant>& change : redrawn) {
    // The first two arguments of dataChanged are the top left and bottom right index. Both in row
    // 1 means that the change covers no neighbouring row.
    EXPECT_EQ(change[0].toModelIndex().row(), 1);
    EXPECT_EQ(change[1].toModelIndex().row(), 1);
  }
}

TEST_F(ItemsScreenTest, CategoryChipsFilterTheTableInTheCompactLayout) {
  const std::int64_t drinks = addCategory("Drinks");
  const std::int64_t snacks = addCategory("Snacks");
  addItem({.name = "Tea", .categoryId = drinks});
  addItem({.name = "Chips", .categoryId = snacks});
  ItemsScreen* screen = open(700);
  // Two categories make three chips, because the first one stands for all products. Index 2 is
  // therefore Snacks.
  ASSERT_EVENTUALLY_EQ(screen->chipBar()->chips().size(), 3u);
  EXPECT_TRUE(screen->chipBar()->isVisible());
  EXPECT_FALSE(screen->sidebar()->isVisible());
  ASSERT_EVENTUALLY_EQ(names(screen), (QStringList{"Tea", "Chips"}));
  screen->chipBar()->chips()[2]->click();
  EXPECT_EQ(screen->selectedCategory(), snacks);
  // Read without waiting: the chip filters rows that are already loaded.
  EXPECT_EQ(names(screen), QStringList{"Chips"});
  // The check mark is part of the chip's text, so a test or a lookup by plain category name would
  // miss the selected chip.
  EXPECT_TRUE(screen->chipBar()->chips()[2]->text().startsWith("✓"));
  screen->chipBar()->chips()[0]->click();
  EXPECT_EQ(names(screen), (QStringList{"Tea", "Chips"}));
}

TEST_F(ItemsScreenTest, DraggingTheFirstProductToTheEndSavesThatOrder) {
  const std::int64_t drinks = addCategory("Drinks");
  const std::int64_t a = addItem({.name = "A", .categoryId = drinks});
  const std::int64_t b = addItem({.name = "B", .categoryId = drinks});
  const std::int64_t c = addItem({.name = "C", .categoryId = drinks});
  ItemsScreen* screen = open(1200);
  ASSERT_EVENTUALLY_EQ(screen->shownItems().size(), 3u);
  screen->searchField()->setText("A");
  // Refused while a search hides products, since an order of the visible rows would say nothing
  // about the hidden ones.
  screen->startReorder();
  EXPECT_FALSE(screen->isReordering());
  // The message isn't there yet when the call returns; it comes up through the event loop.
  EXPECT_EQ(snackBarText(), "");
  ASSERT_EVENTUALLY_EQ(snackBarText(), "Clear the search box before reordering.");
  // Blanks count as an empty search for reordering, although the filter itself takes a space
  // literally.
  screen->searchField()->setText("  ");
  screen->startReorder();
  ASSERT_EVENTUALLY(screen->isReordering());
  // The list's own drop: row 0 dropped below the last row.
  QAbstractItemModel* model = screen->reorderView()->list()->model();
  // The destination is the row to insert before, counted while the moved row is still in place.
  // With three rows, 3 means after the last, so A, B, C becomes B, C, A.
  ASSERT_TRUE(model->moveRow(QModelIndex(), 0, QModelIndex(), 3));
  EXPECT_EQ(screen->reorderView()->orderedIds(), (std::vector<std::int64_t>{b, c, a}));
  screen->saveReorder();
  ASSERT_EVENTUALLY(!screen->isReordering());
  ASSERT_EVENTUALLY_EQ(snackBarText(), "Product order saved for all products on the billing screen.");
  // Positions are saved from 0 upwards in the order shown.
  EXPECT_EQ(item(b).sortOrder, 0);
  EXPECT_EQ(item(c).sortOrder, 1);
  EXPECT_EQ(item(a).sortOrder, 2);
}

TEST_F(ItemsScreenTest, TheReorderListShowsEveryProductAndTheCountFollowsNewOnes) {
  const std::int64_t drinks = addCategory("Drinks");
  addItem({.name = "Tea", .categoryId = drinks});
  addItem({.name = "Coffee", .categoryId = drinks});
  ItemsScreen* screen = open(1200);
  // Waits for the first load, so that the change to three is known to come from the product added
  // next.
  ASSERT_EVENTUALLY(screen->subtitle()->text().endsWith("(2 products)"));
  addItem({.name = "Lassi", .categoryId = drinks});
  ASSERT_EVENTUALLY(screen->subtitle()->text().endsWith("(3 products)"));

  screen->startReorder();
  ASSERT_EVENTUALLY(screen->isReordering());
  QListWidget* list = screen->reorderView()->list();
  ASSERT_TRUE(list->isVisible());
  // Lets the list lay out its rows; their rectangles are used for the lookup below.
  QApplication::processEvents();
  // What the person sees: a row where each product is, in order.
  QStringList rows;
  for (int row = 0; row < list->count(); ++row) {
    // Goes from the row's rectangle back to whatever lies at its centre. A row without a visible
    // place gives an invalid index and is listed as "(nothing)".
    const QModelIndex shown = list->indexAt(list->visualItemRect(list->item(row)).center());
    // Keeps the first line of the row's text and drops its first three characters, which leaves
    // the product's name.
    rows << (shown.isValid() ? shown.data().toString().section(QLatin1Char('\n'), 0, 0).mid(3) : QStringLiteral("(nothing)"));
  }
  EXPECT_EQ(rows, (QStringList{"Tea", "Coffee", "Lassi"}));
}

TEST_F(ItemsScreenTest, ChoosingACategoryEndsTheReorderWithoutSaving) {
  const std::int64_t drinks = addCategory("Drinks");
  const std::int64_t a = addItem({.name = "A", .categoryId = drinks});
  addItem({.name = "B", .categoryId = drinks});
  ItemsScreen* screen = open(1200);
  ASSERT_EVENTUALLY_EQ(screen->shownItems().size(), 2u);
  screen->startReorder();
  ASSERT_EVENTUALLY(screen->isReordering());
  // Makes an unsaved change first, putting A behind B; without it a wrong save would go unseen.
  screen->reorderView()->moveRow(0, 2);
  screen->chooseCategory(drinks);
  EXPECT_FALSE(screen->isReordering());
  // Gives a save that was posted by mistake the chance to run before the row is read.
  QCoreApplication::processEvents();
  // Had the new order been saved, A would now be at position 1.
  EXPECT_EQ(item(a).sortOrder, 0);
}

TEST_F(ItemsScreenTest, DeletingAProductWithSalesAsksThenRefusesWithTheReason) {
  const std::int64_t drinks = addCategory("Drinks");
  const std::int64_t tea = addItem({.name = "Tea", .categoryId = drinks});
  addItem({.name = "Coffee", .categoryId = drinks});
  // One bill line that points to Tea is what makes it undeletable; Coffee has none.
  await(db->insert(db->billItems(), BillItemsCompanion::insert(1, "Tea", 10, 0, 1, 10, {.itemId = tea})));
  ItemsScreen* screen = open(1200);
  ASSERT_EVENTUALLY_EQ(screen->shownItems().size(), 2u);
  // A copy, since the screen's own list changes while the loop deletes from it.
  const std::vector<Item> both = screen->shownItems();
  for (const Item& shown : both) {
    SCOPED_TRACE(shown.name.toStdString());
    screen->deleteItem(shown);
    // Both products ask first. Whether a bill stands in the way comes out after the confirmation.
    ASSERT_EVENTUALLY(dialog("deleteItemDialog"));
    press(dialog("deleteItemDialog"), "Delete");
  }
  // Coffee is gone and Tea has stayed, so a refusal for one product doesn't hold up the next.
  ASSERT_EVENTUALLY_EQ(names(screen), QStringList{"Tea"});
  EXPECT_EQ(snackBarText(), "This product is on saved bills and cannot be deleted.");
}

// Inherits the screen's helpers and adds a way to open the editor on its own.
class ItemEditorTest : public ItemsScreenTest {
 protected:
  // An empty start opens the form for a new product; a start with an item edits that one.
  ItemEditor* editor(ItemEditorStart start) {
    auto* shown = new ItemEditor(container, std::move(start), &host);
    shown->show();
    return shown;
  }
};

TEST_F(ItemEditorTest, ASecondPressWhileSavingWritesNothingMore) {
  const std::int64_t drinks = addCategory("Drinks");
  ItemEditor* dialog = editor({});
  // The category is chosen by index, which needs the loaded list.
  ASSERT_EVENTUALLY_EQ(dialog->categoryBox()->count(), 1);
  // Blanks around the name and the code are typed on purpose; the saved row must hold both
  // trimmed.
  dialog->nameField()->setText("  Tea ");
  dialog->codeField()->setText(" 8901 ");
  dialog->categoryBox()->setCurrentIndex(0);
  dialog->priceField()->setText("12");
  dialog->stockField()->setText("25");
  dialog->saveButton()->click();
  // Follows the click with no turn of the event loop between, so the first save is still under way
  // and this one must be dropped.
  dialog->save();
  ASSERT_EVENTUALLY(!dialog->isVisible());
  const std::vector<Item> saved = await(db->select(db->items()).get());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].name, "Tea");
  EXPECT_EQ(saved[0].code, "8901");
  EXPECT_EQ(saved[0].categoryId, drinks);
  // The opening stock of 25 is written as one movement; a second save would have added another.
  EXPECT_EQ(movements().size(), 1u);
}

TEST_F(ItemEditorTest, AFaultKeepsTheDialogOpenWithItsSentence) {
  addCategory("Drinks");
  ItemEditor* dialog = editor({});
  ASSERT_EVENTUALLY_EQ(dialog->categoryBox()->count(), 1);
  dialog->nameField()->setText("Tea");
  dialog->categoryBox()->setCurrentIndex(0);
  dialog->stockField()->setText("-2");
  dialog->save();
  ASSERT_EVENTUALLY_EQ(snackBarText(), "Stock quantity cannot be negative.");
  EXPECT_TRUE(dialog->isVisible());
  // The saving state has to be released after a fault, or the person could not correct the field
  // and save again.
  EXPECT_FALSE(dialog->isSaving());
  EXPECT_TRUE(await(db->select(db->items()).get()).empty());
}

// Enter does what its field does and no more: only the button saves the product.
TEST_F(ItemEditorTest, EnterInAFieldSavesNothingAndInAPresetsPriceItAddsThePreset) {
  addCategory("Drinks");
  ItemEditor* dialog = editor({});
  ASSERT_EVENTUALLY_EQ(dialog->categoryBox()->count(), 1);
  dialog->categoryBox()->setCurrentIndex(0);
  // Return is pressed in four fields in turn. By then the form has a name, a price and a category,
  // so an accidental save would not be stopped by a missing value.
  for (QLineEdit* field : {dialog->nameField(), dialog->codeField(), dialog->priceField(), dialog->stockField()}) {
    field->setFocus();
    QTest::keyClicks(field, field == dialog->nameField() ? QStringLiteral("Tea") : QStringLiteral("12"));
    QTest::keyClick(field, Qt::Key_Return);
  }
  // A save started by Return might be queued, so the events run before the form is checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isSaving());

  PricePresetEditor* presets = dialog->presetEditor();
  QTest::keyClicks(presets->quantityField(), QStringLiteral("6"));
  QTest::keyClicks(presets->priceField(), QStringLiteral("65"));
  QTest::keyClick(presets->priceField(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog->isVisible());
  // No error means that the preset was taken. It lives in the dialog until the save, which is why
  // the items table is still empty.
  EXPECT_EQ(presets->errorText(), QString());
  EXPECT_TRUE(await(db->select(db->items()).get()).empty());

  QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(!dialog->isVisible());
  const std::vector<Item> saved = await(db->select(db->items()).get());
  ASSERT_EQ(saved.size(), 1u);
  // Presets are stored under the item's id, which a new product gets at the save, so the row is
  // read first.
  const std::vector<ItemPricePreset> stored = await(container.read(itemPricePresetRepositoryProvider)->forItem(saved[0].id));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].quantity, 6);
  EXPECT_EQ(stored[0].price, 65);
}

TEST_F(ItemEditorTest, PresetsEnteredInGramsAreStoredInKilograms) {
  const std::int64_t drinks = addCategory("Drinks");
  const std::int64_t rice = addItem({.name = "Rice", .sellUnit = "KGS", .price = 100, .categoryId = drinks});
  // Starts with one preset, 1 kg at 100, which the later entry of the same quantity runs into.
  ItemEditor* dialog = editor({.item = item(rice), .wholesalePrice = std::nullopt, .presets = {{.price = 100, .quantity = 1}}});
  ASSERT_EVENTUALLY_EQ(dialog->categoryBox()->currentText(), "Drinks");
  PricePresetEditor* presets = dialog->presetEditor();
  // Suggestions are given in the sell unit: 0.25 kg is filled in as 250, and the entry unit
  // switches to grams.
  presets->pickSuggestion(0.25);
  EXPECT_EQ(presets->quantityField()->text(), "250");
  EXPECT_EQ(QString::fromUtf8(presets->entryUnit().label), "g");
  // With no price typed the add is refused, and the quantity stays so that the price can follow.
  presets->add();
  EXPECT_EQ(presets->errorText(), "Enter the price for this quantity");
  presets->priceField()->setText("30");
  presets->add();
  presets->quantityField()->setText("1");
  presets->subUnitBox()->setCurrentIndex(0);
  // Setting the index from code doesn't emit activated, which Qt sends for a person's choice, so
  // the signal is sent by hand.
  emit presets->subUnitBox()->activated(0);
  presets->priceField()->setText("90");
  presets->add();
  // Quantities are compared after conversion: 1 in the first unit equals the preset the dialog
  // began with, so 90 is turned down.
  EXPECT_EQ(presets->errorText(), "That quantity already has a price");
  dialog->save();
  ASSERT_EVENTUALLY(!dialog->isVisible());
  std::vector<std::pair<double, double>> stored;
  for (const ItemPricePreset& row : await(container.read(itemPricePresetRepositoryProvider)->forItem(rice))) {
    stored.emplace_back(row.quantity, row.price);
  }
  // 250 g at 30 is stored as 0.25, and the refused entry has left the price for 1 at 100.
  EXPECT_EQ(stored, (std::vector<std::pair<double, double>>{{0.25, 30}, {1, 100}}));
}

TEST(LabelTexts, CountTheCopies) {
  EXPECT_EQ(printLabelsText(1), "Print 1 Label");
  EXPECT_EQ(printLabelsText(100), "Print 100 Labels");
  EXPECT_EQ(labelsSentText(1), "1 label sent to printer");
  EXPECT_EQ(labelsSentText(2), "2 labels sent to printer");
}

TEST_F(ItemsScreenTest, LabelCopiesStayBetweenOneAndAHundred) {
  // Never stored in the database; the dialog works from the item it is handed.
  Item tea;
  tea.name = "Tea";
  auto* labels = new LabelPrintDialog(container, tea, &host);
  labels->show();
  EXPECT_FALSE(labels->minusButton()->isEnabled());
  // The method is called directly, past the disabled button, so the lower limit must hold in the
  // dialog as well.
  labels->removeCopy();
  EXPECT_EQ(labels->copies(), 1);
  EXPECT_EQ(labels->printButton()->text(), "Print 1 Label");
  // From 1, 120 more would be 121; the count stops at 100 and the surplus calls do nothing.
  for (int i = 0; i < 120; ++i) labels->addCopy();
  EXPECT_EQ(labels->copies(), 100);
  EXPECT_FALSE(labels->plusButton()->isEnabled());
  EXPECT_EQ(labels->printButton()->text(), "Print 100 Labels");
}

TEST_F(ItemsScreenTest, AnEan13LabelOfAnUnfitCodeWarnsInsteadOfDrawing) {
  // Twelve digits get their check digit added, here 0, so thirteen digits ending in 0 are fine and
  // the same ones ending in 3 are not. Letters or a length of five can't make an EAN-13 code.
  const struct {
    const char* code;
    bool warns;
  } cases[] = {{"890123456789", false}, {"8901234567890", false}, {"8901234567893", true}, {"TEA-1", true}, {"12345", true}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.code);
    Item tea;
    tea.name = "Tea";
    tea.code = QString(test.code);
    LabelPrintDialog labels(container, tea, &host);
    labels.chooseType(LabelBarcodeType::ean13);
    // The preview reports a problem instead of drawing bars, so the shop learns of it before
    // printing.
    EXPECT_EQ(labels.preview()->problem().has_value(), test.warns);
  }
}

}  // namespace
}  // namespace morvado::testing
