/*
 * Opens the stock screen over a database, works it through its chips, search field, card clicks,
 * export button and history tab, and compares what it then shows or writes. Items are stored
 * before the screen opens, and its lists fill some time after open() returns, so tests first wait
 * for a figure, a row count or an enabled button and check the rest afterwards. The CSV writer and
 * the text of a movement's change are also called directly, with items and movements that were
 * never stored.
 */
#include "features/inventory/data/stock_csv.h"
#include "features/inventory/data/stock_ledger.h"
#include "features/inventory/presentation/item_history_dialog.h"
#include "features/inventory/presentation/movement_tile.h"
#include "features/inventory/presentation/stock_adjust_dialog.h"
#include "features/inventory/presentation/stock_card_list.h"
#include "features/inventory/presentation/stock_history_tab.h"
#include "features/inventory/presentation/stock_levels_tab.h"
#include "features/inventory/presentation/stock_screen.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/apply_theme.h"
#include "stock_screen_fixture.h"

#include <QComboBox>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>

namespace morvado::testing {
namespace {

class StockScreenWidgetTest : public StockScreenTest {
 protected:
  // Gives the screen the host's size so that cards have a layout that can be clicked and grabbed.
  // Routes the screen asks for are collected in pushed and not followed. The data has not arrived
  // when this returns, so callers have to wait before reading the lists.
  StockScreen* open(std::optional<QString> filter = std::nullopt) {
    auto* screen = new StockScreen(
        container, std::move(filter), [this](const QString& to) { pushed << to; }, &host);
    screen->resize(host.size());
    screen->show();
    return screen;
  }
  static QStringList shownNames(const StockScreen* screen) {
    QStringList names;
    for (const Item& item : screen->levelsTab()->shownItems()) names << item.name;
    return names;
  }

  // Uses dynamic_cast, which works for a dialog class without Q_OBJECT, where qobject_cast needs
  // that macro. Hidden windows are passed over, so a dialog that was closed but not yet deleted is
  // not found. The result is nullptr until the dialog is up, which lets ASSERT_EVENTUALLY poll it.
  template <class D>
  static D* shownDialog() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* dialog = dynamic_cast<D*>(window); dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
  }
  // A label of `parent` holds `text`.
  static bool showsText(const QWidget* parent, const QString& text) {
    const QList<QLabel*> labels = parent->findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(),
                       [&text](const QLabel* label) { return label->text().contains(text); });
  }

  QStringList pushed;
};

TEST_F(StockScreenWidgetTest, TheRouteFilterPicksTheChipOnceAndOnlyItsExactWordsCount) {
  addItem({.name = "Plenty", .stock = 50});
  addItem({.name = "Few", .stock = 5});
  addItem({.name = "None", .stock = 0});
  addItem({.name = "Oversold", .stock = -2});
  const struct {
    std::optional<QString> query;
    StockFilter filter;
    QStringList shown;
  } cases[] = {
      {std::nullopt, StockFilter::all, {"Few", "None", "Oversold", "Plenty"}},
      {"low", StockFilter::low, {"Few"}},
      {"out", StockFilter::out, {"None", "Oversold"}},
      {"Low", StockFilter::all, {"Few", "None", "Oversold", "Plenty"}},
      {"", StockFilter::all, {"Few", "None", "Oversold", "Plenty"}},
  };
  // The filter word is matched exactly: "Low" and the empty word both fall back to showing
  // everything. An item at or below zero counts as out and not as low as well, which is why 5, 0
  // and -2 give one low and two out. The chip counts stay the same whichever filter is on.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.query.value_or("no query").toStdString());
    StockScreen* screen = open(test.query);
    ASSERT_EVENTUALLY_EQ(screen->levelsTab()->figure("Tracked items"), "4");
    EXPECT_EQ(screen->levelsTab()->filter(), test.filter);
    EXPECT_TRUE(screen->levelsTab()->chip(test.filter)->isChecked());
    EXPECT_EQ(shownNames(screen), test.shown);
    EXPECT_EQ(screen->levelsTab()->chip(StockFilter::low)->text(), "Low (1)");
    EXPECT_EQ(screen->levelsTab()->chip(StockFilter::out)->text(), "Out (2)");
    delete screen;
  }
}

TEST_F(StockScreenWidgetTest, TheFilterOnIsTheChipThatLooksOn) {
  applyTheme(AppTheme::themeFor(false), &host);  // the register's look, as the app puts it on every window
  addItem({.name = "Few", .stock = 5});
  StockScreen* screen = open();
  ASSERT_EVENTUALLY_EQ(screen->levelsTab()->figure("Tracked items"), "1");
  const QColor on = AppTheme::primaryOf(screen);
  const auto fill = [screen](StockFilter filter) {
    QPushButton* chip = screen->levelsTab()->chip(filter);
    // Samples a point 4 pixels in from the left edge at half height, to land on the chip's fill
    // and not on its label. Comparing the painted colour catches a style that ignores the checked
    // state, which isChecked() could not.
    return chip->grab().toImage().pixelColor(4, chip->height() / 2);
  };
  EXPECT_EQ(fill(StockFilter::all), on);
  EXPECT_NE(fill(StockFilter::low), on);
  QTest::mouseClick(screen->levelsTab()->chip(StockFilter::low), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(fill(StockFilter::low), on);
  EXPECT_NE(fill(StockFilter::all), on);
  delete screen;
}

TEST_F(StockScreenWidgetTest, FiguresCoverEveryTrackedItemWhateverTheListShows) {
  // Three items are tracked; Tea is unlimited and counts in no figure although its stock is -1.
  // The value at price is 3 x 4 + 20 x 1 = 32. Counting Oversold as well would take off 4 x 100.
  addItem({.name = "Oil", .stock = 3, .costPrice = 2.5, .price = 4});
  addItem({.name = "Salt", .stock = 20, .price = 1});
  addItem({.name = "Oversold", .stock = -4, .costPrice = 100, .price = 100});
  addItem({.name = "Tea", .stock = -1, .unlimited = true});
  StockScreen* screen = open("out");
  StockLevelsTab* levels = screen->levelsTab();
  ASSERT_EVENTUALLY_EQ(levels->figure("Tracked items"), "3");
  EXPECT_EQ(levels->figure("Low stock"), "1");
  EXPECT_EQ(levels->figure("Out of stock"), "1");
  // A negative stock adds nothing; an item without a cost price adds 0 at cost.
  EXPECT_EQ(levels->figure("Value at cost"), money(7.5));
  EXPECT_EQ(levels->figure("Value at price"), money(32));
  EXPECT_EQ(shownNames(screen), QStringList{"Oversold"});
  EXPECT_EQ(levels->untrackedText(), "1 item(s) have unlimited stock and are not listed.");

  levels->setFilter(StockFilter::all);
  // The search is trimmed and finds nothing, so the text says that no items match. When there are
  // no tracked items at all, a different text is shown, as the test with unlimited items checks.
  levels->searchField()->setText("  zzz ");
  EXPECT_EQ(levels->emptyText(), "No items match.");
}

TEST_F(StockScreenWidgetTest, SearchMatchesNameOrCodeAndTheCategoryNarrowsIt) {
  const std::int64_t dairy = addCategory("Dairy");
  const std::int64_t bakery = addCategory("Bakery");
  addItem({.name = "Big ABC Pack", .stock = 40, .categoryId = dairy});
  addItem({.name = "Plain", .stock = 40, .code = QStringLiteral("XABCX"), .categoryId = bakery});
  addItem({.name = "Other", .stock = 40, .code = QStringLiteral("ZZ"), .categoryId = dairy});
  StockScreen* screen = open();
  StockLevelsTab* levels = screen->levelsTab();
  // Two categories and the "All categories" entry make three. They are sorted by name, not by when
  // they were added, so Bakery is at index 1 and Dairy at 2; the index chosen below depends on
  // that.
  ASSERT_EVENTUALLY_EQ(levels->categoryBox()->count(), 3);
  EXPECT_EQ(levels->categoryBox()->itemText(0), "All categories");
  EXPECT_EQ(levels->categoryBox()->itemText(1), "Bakery");
  ASSERT_EVENTUALLY_EQ(levels->shownItems().size(), 3u);

  // The text is trimmed and matched without regard to case, anywhere in the name or the code:
  // "abc" finds "Big ABC Pack" by name and "Plain" by its code XABCX. Search and category both
  // have to match, so choosing Dairy then drops "Plain".
  levels->searchField()->setText(" abc ");
  EXPECT_EQ(shownNames(screen), (QStringList{"Big ABC Pack", "Plain"}));
  levels->categoryBox()->setCurrentIndex(2);  // Dairy
  EXPECT_EQ(shownNames(screen), QStringList{"Big ABC Pack"});
  levels->searchField()->clear();
  EXPECT_EQ(shownNames(screen), (QStringList{"Big ABC Pack", "Other"}));
}

// A sale changes one card: that card is drawn again, the list is not rebuilt, and a click on it still opens its item.
TEST_F(StockScreenWidgetTest, ASaleRedrawsOnlyThatCard) {
  addItem({.name = "Butter", .stock = 40});
  const std::int64_t milk = addItem({.name = "Milk", .stock = 40});
  addItem({.name = "Salt", .stock = 40});
  StockScreen* screen = open();
  StockLevelsTab* levels = screen->levelsTab();
  ASSERT_EVENTUALLY_EQ(shownNames(screen), (QStringList{"Butter", "Milk", "Salt"}));
  QAbstractItemModel* cards = levels->cards()->model();
  // The spies are attached after the first fill, so resets made while loading are not counted and
  // a count of 0 speaks for the sale alone.
  QSignalSpy resets(cards, &QAbstractItemModel::modelReset);
  QSignalSpy redrawn(cards, &QAbstractItemModel::dataChanged);
  await(StockLedger::adjust(*db, {.itemId = milk, .delta = -2, .type = StockMovementType::sale, .refId = 3}));
  ASSERT_EVENTUALLY_EQ(levels->shownItems()[1].stockQty, 38);
  EXPECT_EQ(resets.count(), 0);
  ASSERT_FALSE(redrawn.isEmpty());
  // The first two arguments of dataChanged are the top-left and bottom-right cells of the changed
  // range. With both at row 1, the range covers Milk and neither of its neighbours.
  for (const QList<QVariant>& change : redrawn) {
    EXPECT_EQ(change[0].toModelIndex().row(), 1);
    EXPECT_EQ(change[1].toModelIndex().row(), 1);
  }

  QListView* list = levels->cards();
  const QRect milkCard = list->visualRect(cards->index(1, 0));
  // The delegate works out where the history button lies inside a card's rectangle, so the tooltip
  // event and the click go to the list's viewport at that point. A click 40 pixels in from the
  // card's left edge opens the adjust dialog instead.
  const QPoint history = StockCardDelegate::historyButton(milkCard).center();
  QHelpEvent help(QEvent::ToolTip, history, list->viewport()->mapToGlobal(history));
  QApplication::sendEvent(list->viewport(), &help);
  EXPECT_EQ(QToolTip::text(), "History");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, history);
  ItemHistoryDialog* shownHistory = nullptr;
  ASSERT_EVENTUALLY((shownHistory = shownDialog<ItemHistoryDialog>()) != nullptr);
  EXPECT_TRUE(showsText(shownHistory, "Milk"));
  shownHistory->reject();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(milkCard.left() + 40, milkCard.center().y()));
  StockAdjustDialog* adjust = nullptr;
  ASSERT_EVENTUALLY((adjust = shownDialog<StockAdjustDialog>()) != nullptr);
  EXPECT_TRUE(showsText(adjust, "Milk"));
  adjust->reject();
}

TEST_F(StockScreenWidgetTest, OnlyUntrackedItemsLeaveNothingToListOrExport) {
  addItem({.name = "Chai", .unlimited = true});
  addItem({.name = "Coffee", .unlimited = true});
  StockScreen* screen = open();
  // Waits for the count of 2, which shows that the rows have arrived. An empty list and a disabled
  // button alone would not tell this state from a screen that is still loading.
  ASSERT_EVENTUALLY_EQ(screen->levelsTab()->untrackedText(), "2 item(s) have unlimited stock and are not listed.");
  EXPECT_EQ(screen->levelsTab()->emptyText(), "No items with tracked stock yet.");
  EXPECT_FALSE(screen->exportButton()->isEnabled());
}

TEST_F(StockScreenWidgetTest, ExportWritesEveryTrackedItemWhateverTheFilter) {
  const std::int64_t dairy = addCategory("Dairy");
  addItem({.name = "Milk, full cream", .stock = 3, .sellUnit = "LTR", .costPrice = 2.5, .categoryId = dairy});
  // Category 99 has no row, so the category field comes out empty. The quote in the code is there
  // to be doubled and enclosed in quotes in the file.
  addItem({.name = "Butter", .stock = 30, .lowStockThreshold = 5, .code = QStringLiteral("B\"1"), .categoryId = 99});
  addItem({.name = "Chai", .unlimited = true});
  // The chosen path has no extension, and the export is expected to add ".csv" to it. The date in
  // the suggested name comes from the fixture's fake clock, so it does not depend on the day the
  // test runs.
  saveDialog->answer = folder.path() + "/stock";
  StockScreen* screen = open("low");
  ASSERT_EVENTUALLY(screen->exportButton()->isEnabled());
  screen->exportButton()->click();
  ASSERT_EVENTUALLY(QFile::exists(folder.path() + "/stock.csv"));
  EXPECT_EQ(saveDialog->askedTitle, "Save stock list");
  EXPECT_EQ(saveDialog->askedName, "stock_20250131.csv");
  QFile file(folder.path() + "/stock.csv");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(file.readAll()),
            "Name,Code,Category,Unit,Stock,Low-stock level,Cost price,Stock value (cost),Status\r\n"
            "Butter,\"B\"\"1\",,nos,30.0,5.0,,,In Stock\r\n"
            "\"Milk, full cream\",,Dairy,ltr,3.0,10.0,2.50,7.50,Low Stock");
}

TEST(StockCsv, WritesUntrackedAndEmptyItemsByTheirStatusAndQuotesLineBreaks) {
  Item untracked;
  untracked.name = "Chai";
  untracked.unlimitedStock = true;
  untracked.stockQty = -3;
  untracked.costPrice = 4;
  Item broken;
  broken.name = "Line\nbreak";
  broken.stockQty = 0;
  broken.costPrice = 45;
  // The section call drops the header line. The value field stays empty for an unlimited item and
  // also for a stock of 0, even with a cost of 45. The bare line feed sits inside quotes, while
  // rows end in a carriage return and a line feed, so the name does not split its row.
  EXPECT_EQ(stockCsv({untracked, broken}, {}).section("\r\n", 1),
            "Chai,,,nos,-3.0,10.0,4.00,,Unlimited\r\n\"Line\nbreak\",,,nos,0.0,10.0,45.00,,Out of Stock");

  // A spreadsheet runs a cell that starts like a formula; the file keeps it text.
  Item formula;
  formula.name = "=HYPERLINK(\"http://x\",\"Tea\")";
  formula.code = "@SUM(A1)";
  formula.stockQty = 2;
  formula.categoryId = 1;
  // Name, code and category all get a leading apostrophe. The name is also enclosed in quotes
  // because it holds quotes and a comma; the other two hold neither and stay bare.
  EXPECT_EQ(stockCsv({formula}, {{1, "+Drinks"}}).section("\r\n", 1),
            "\"'=HYPERLINK(\"\"http://x\"\",\"\"Tea\"\")\",'@SUM(A1),'+Drinks,nos,2.0,10.0,,,Low Stock");
}

TEST_F(StockScreenWidgetTest, HistoryListsTheNewestMovementsOfTheChosenKind) {
  const std::int64_t milk = addItem({.name = "Milk", .stock = 10, .sellUnit = "LTR"});
  const std::int64_t gone = addItem({.name = "Gone", .stock = 1});
  await(StockLedger::adjust(
      *db, {.itemId = milk, .delta = 2.5, .type = StockMovementType::stockIn, .note = QStringLiteral("Delivery")}));
  await(StockLedger::adjust(*db, {.itemId = milk, .delta = -1, .type = StockMovementType::sale, .refId = 12}));
  await(StockLedger::adjust(*db, {.itemId = gone, .delta = 3, .type = StockMovementType::stockIn}));
  // Deleting the item leaves its movement in the table. The history has to keep that row and title
  // it "Deleted item", since there is no name left to read.
  await(db->deleteWhere(db->items(), db->items().id.equals(gone)));
  StockScreen* screen = open();
  StockHistoryTab* history = screen->historyTab();
  screen->tabs()->setCurrentWidget(history);
  ASSERT_EVENTUALLY_EQ(history->rows().size(), 3u);
  ASSERT_EVENTUALLY(history->list()->isVisible());
  ASSERT_EQ(history->list()->model()->rowCount(), 3);
  auto tileTexts = [history](int index, MovementListModel::Role role) {
    return history->list()->model()->index(index, 0).data(role).toString();
  };
  EXPECT_EQ(tileTexts(0, MovementListModel::titleRole), "Deleted item · Stock in");
  EXPECT_EQ(tileTexts(0, MovementListModel::changeRole), "+3");
  EXPECT_EQ(tileTexts(1, MovementListModel::titleRole), "Milk · Sale");
  EXPECT_EQ(tileTexts(1, MovementListModel::changeRole), "\u22121");
  // The balance follows from the two changes: 10 + 2.5 = 12.5 after the delivery, then 12.5 - 1 =
  // 11.5 after the sale. Decreases are written with the true minus sign, U+2212, so a plain hyphen
  // would not match.
  EXPECT_EQ(tileTexts(1, MovementListModel::balanceRole), "→ 11.5");
  EXPECT_TRUE(tileTexts(1, MovementListModel::subtitleRole).endsWith(" · Bill #12"))
      << tileTexts(1, MovementListModel::subtitleRole).toStdString();
  EXPECT_TRUE(tileTexts(2, MovementListModel::subtitleRole).endsWith(" · Delivery"));

  history->kindBox()->setCurrentIndex(history->kindBox()->findText("Sale"));
  ASSERT_EVENTUALLY_EQ(history->rows().size(), 1u);
  EXPECT_EQ(history->rows()[0].movement.refId, 12);
  // No count was recorded, so this kind has no rows. The list must be hidden as well as the label
  // shown.
  history->kindBox()->setCurrentIndex(history->kindBox()->findText("Physical count"));
  ASSERT_EVENTUALLY(history->emptyLabel()->isVisible());
  EXPECT_FALSE(history->list()->isVisible());
  EXPECT_EQ(history->findChild<QLabel*>("historyEmpty")->text(), "No stock changes recorded yet.");
}

TEST(MovementTile, ChangeOfZeroOrMinusZeroIsWrittenAsAPlainPlusZero) {
  StockMovement movement;
  // Minus zero equals zero but keeps its sign bit, and number formatting can print it as "-0". It
  // is not less than zero, so it must take the plus sign. No item is passed here, so the text also
  // has to work without a sell unit.
  movement.change = -0.0;
  EXPECT_EQ(movementChangeText(movement, std::nullopt), "+0");
  movement.change = -1.5;
  Item kilos;
  kilos.sellUnit = "KGS";
  EXPECT_EQ(movementChangeText(movement, kilos), "\u22121.5");
}

}  // namespace
}  // namespace morvado::testing
