/*
 * Drives the register's widgets against a real container and database and checks what they show,
 * what they put in the cart and what they store. Tests of the grid first write categories and
 * items, then build an ItemGrid or a whole BillingScreen on the container, and send it typed keys,
 * clicks or resizes. Tests of the cart mostly edit it through the controller and read the result
 * back from a CartView or from cartState(). Reads from the database arrive later than the call
 * that causes them, so their results are waited for, while direct edits of the cart are often
 * checked at once. Widgets must be shown before they get window keys or clicks at a position.
 */
#include "billing/register_fixture.h"
#include "core/database/batch.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/kot_tickets_table.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/snack_bar.h"
#include "core/l10n/currency_notifier.h"
#include "features/billing/data/billing_register_state.h"
#include "features/billing/presentation/billing_screen.h"
#include "features/billing/presentation/shown_error_text.h"
#include "features/hardware/data/barcode_scan_service.h"
#include "features/billing/presentation/cart_view.h"
#include "features/billing/presentation/cart_view_dialogs.h"
#include "features/billing/presentation/item_grid.h"
#include "features/billing/presentation/item_grid_model.h"
#include "features/billing/presentation/order_type_selector.h"
#include "features/inventory/data/catalogue_search.h"
#include "features/billing/presentation/register_status_bar.h"
#include "features/settings/data/kot_settings.h"
#include "features/settings/data/order_type_settings.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "features/staff/data/current_staff.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QWindow>

namespace morvado {
namespace {

using testing::await;

// A catalogue row as the grid tests need it. The tests fill it with designated initializers, which
// C++ accepts only in declaration order, so moving a member breaks those calls.
struct GridItem {
  QString name;
  std::int64_t categoryId;
  std::optional<QString> code{};
  std::int64_t sortOrder = 0;
  double stock = 20;
  bool unlimited = false;
  std::optional<double> threshold{};
  QString unit = QStringLiteral("NOS");
  double price = 10;
};

// Adds category and stock details to the register's fixture. addItem writes a row the grid can
// list and returns its id, whereas the inherited insertItem gives the Item itself, ready to be put
// in the cart.
class RegisterScreenTest : public testing::RegisterTest {
 protected:
  std::int64_t addCategory(const QString& name) {
    std::shared_ptr<AppDatabase> db = database();
    return await(db->insert(db->categories(), CategoriesCompanion::insert(name)));
  }
  // The id grows with each insert, and the grid falls back on it when sort orders are equal, so
  // the order of the calls matters to tests that compare a list of names.
  std::int64_t addItem(const GridItem& wanted) {
    std::shared_ptr<AppDatabase> db = database();
    return await(db->insert(db->items(), ItemsCompanion::insert(wanted.name, wanted.categoryId, wanted.price,
                                                                {.code = wanted.code,
                                                                 .stockQty = wanted.stock,
                                                                 .unlimitedStock = wanted.unlimited,
                                                                 .sortOrder = wanted.sortOrder,
                                                                 .sellUnit = wanted.unit,
                                                                 .lowStockThreshold = wanted.threshold})));
  }
  // Keeps the order of the items, so that a comparison checks the sorting as well as the content.
  static QStringList names(const std::vector<Item>& items) {
    QStringList shown;
    for (const Item& item : items) shown << item.name;
    return shown;
  }
  // Formats through the same provider as the app, so the expected texts follow the currency in use
  // instead of fixing a symbol here.
  QString money(double amount) { return container->read(currencyFormatterProvider).format(amount); }
  // sendEvent delivers the key straight to the target before it returns, so no focus or active
  // window is needed and the result can be checked on the next line. There is no key release.
  static void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &down);
  }
};

// Curd and Chips share sort order 1, and Curd comes first because it was inserted first. The
// searches below then narrow the same four items.
TEST_F(RegisterScreenTest, GridFiltersByCategoryAndSearchInTheCatalogueOrder) {
  const std::int64_t dairy = addCategory(QStringLiteral("Dairy"));
  const std::int64_t snacks = addCategory(QStringLiteral("Snacks"));
  addItem({.name = QStringLiteral("Milk"), .categoryId = dairy, .sortOrder = 2});
  // The code contains "mil" in its middle while the name does not, so finding Curd proves that
  // codes are searched too, and not only from their start.
  addItem({.name = QStringLiteral("Curd"), .categoryId = dairy, .code = QStringLiteral("xmil9"), .sortOrder = 1});
  addItem({.name = QStringLiteral("Chips"), .categoryId = snacks, .sortOrder = 1});
  addItem({.name = QStringLiteral("Cheese stick"), .categoryId = snacks, .sortOrder = 0});
  ItemGrid grid(*container);
  grid.resize(900, 600);
  grid.show();
  ASSERT_EVENTUALLY_EQ(names(grid.shownItems()),
                       (QStringList{"Cheese stick", "Curd", "Chips", "Milk"}));  // sort order, then id

  QTest::keyClicks(grid.searchField(), QStringLiteral("MIL"));
  // The items are read only once shownSearch has caught up with the field; until then they may
  // still belong to the search before.
  ASSERT_EVENTUALLY_EQ(grid.shownSearch(), QStringLiteral("MIL"));
  EXPECT_EQ(names(grid.shownItems()), (QStringList{"Curd", "Milk"}));  // a code matches as a name does
  // The leading space is part of the search and is not trimmed. Neither "Milk" nor "xmil9" has a
  // space before "mil", so nothing matches.
  grid.searchField()->setText(QStringLiteral(" mil"));
  ASSERT_EVENTUALLY_EQ(grid.shownSearch(), QStringLiteral(" mil"));
  EXPECT_EQ(names(grid.shownItems()), QStringList{});
  EXPECT_EQ(grid.messageText(), QStringLiteral("No items found"));
  grid.searchField()->setText(QStringLiteral("%"));  // the database's wildcards are letters like any other
  // Passed on as a wildcard, the percent sign would match all four items instead of none.
  ASSERT_EVENTUALLY_EQ(grid.shownSearch(), QStringLiteral("%"));
  EXPECT_EQ(grid.messageText(), QStringLiteral("No items found"));

  grid.searchField()->setText(QStringLiteral("ch"));
  // "ch" matches Cheese stick and Chips, both in Snacks, so nothing is left once the Dairy tab is
  // chosen.
  grid.selectCategory(dairy);
  ASSERT_EVENTUALLY_EQ(grid.messageText(), QStringLiteral("No items found"));  // the search looks in the tab only
  grid.searchField()->clear();
  // Clearing the search keeps the chosen tab: both Dairy items return, Curd with sort order 1
  // before Milk with 2.
  ASSERT_EVENTUALLY_EQ(names(grid.shownItems()), (QStringList{"Curd", "Milk"}));
  // The categories are a read of their own, which may come after the items.
  ASSERT_EVENTUALLY_EQ(grid.categoryTabs()->tabText(grid.categoryTabs()->currentIndex()), QStringLiteral("Dairy"));
  EXPECT_EQ(grid.categoryTabs()->tabText(0), QStringLiteral("All Items"));
}

// The grid draws at most 2000 cards, but a search asks the whole catalogue.
TEST_F(RegisterScreenTest, GridSearchFindsItemsBeyondTheCardsItDrawsAndSaysWhenMoreMatch) {
  const std::int64_t general = addCategory(QStringLiteral("General"));
  // One batch writes the 2500 rows instead of waiting for as many single inserts. Codes are padded
  // to five digits, so item 249 has C00249 and item 2490 has C02490, which the search by code
  // below depends on.
  await(database()->batch([general](Batch& batch) {
    static const ItemsTable items;
    for (int i = 0; i < 2500; ++i) {
      batch.insert(items, ItemsCompanion::insert(QStringLiteral("Product %1").arg(i), general, 10,
                                                 {.code = QStringLiteral("C%1").arg(i, 5, 10, QChar(u'0')), .sortOrder = i}));
    }
  }));
  ItemGrid grid(*container);
  grid.resize(900, 600);
  grid.show();
  ASSERT_EVENTUALLY_EQ(grid.shownItems().size(), 2000u);

  // This item sorts last, behind the 2000 cards that are drawn, so a search through the drawn
  // cards alone would miss it.
  QTest::keyClicks(grid.searchField(), QStringLiteral("product 2499"));
  ASSERT_EVENTUALLY_EQ(grid.shownSearch(), QStringLiteral("product 2499"));
  EXPECT_EQ(names(grid.shownItems()), QStringList{"Product 2499"});
  EXPECT_EQ(grid.moreMatchesText(), QString());
  // Matches C02490 to C02499, ten items. C00249 is not among them, because its C is followed by
  // two zeros.
  grid.searchField()->setText(QStringLiteral("c0249"));  // by code, in the catalogue's order
  ASSERT_EVENTUALLY_EQ(grid.shownSearch(), QStringLiteral("c0249"));
  ASSERT_EQ(grid.shownItems().size(), 10u);
  EXPECT_EQ(grid.shownItems().front().name, QStringLiteral("Product 2490"));

  grid.searchField()->setText(QStringLiteral("product"));
  ASSERT_EVENTUALLY_EQ(grid.shownSearch(), QStringLiteral("product"));
  // All 2500 names contain "product", so the result is cut at the search limit, still from the
  // start of the catalogue's order, and the grid has to say that more items match.
  EXPECT_EQ(grid.shownItems().size(), static_cast<std::size_t>(kCatalogueSearchLimit));
  EXPECT_EQ(grid.shownItems().front().name, QStringLiteral("Product 0"));
  EXPECT_FALSE(grid.moreMatchesText().isEmpty());

  // A new item that matches shows while the search stays.
  grid.searchField()->setText(QStringLiteral("saffron"));
  // The empty result has to be on screen before the insert. Otherwise the first answer to the
  // search could already hold the new item, and the test would not show that the grid follows the
  // catalogue.
  ASSERT_EVENTUALLY_EQ(grid.messageText(), QStringLiteral("No items found"));
  addItem({.name = QStringLiteral("Saffron 1 g"), .categoryId = general, .sortOrder = 9000});
  ASSERT_EVENTUALLY_EQ(names(grid.shownItems()), QStringList{"Saffron 1 g"});
}

// The width of 840 is the first to get the larger cards: 839 still allows at most 132 pixels, 840
// allows 160. Both sides of the step are checked, first on the rule itself and then on a grid that
// is resized.
TEST_F(RegisterScreenTest, GridCardsFollowTheWindowWidth) {
  EXPECT_EQ(cardShapeForWindowWidth(839).maxWidth, 132);
  EXPECT_EQ(cardShapeForWindowWidth(840).maxWidth, 160);
  const std::int64_t dairy = addCategory(QStringLiteral("Dairy"));
  addItem({.name = QStringLiteral("Milk"), .categoryId = dairy});
  ItemGrid grid(*container);
  grid.resize(839, 500);
  grid.show();
  ASSERT_EVENTUALLY_EQ(grid.shownItems().size(), 1u);
  EXPECT_LE(grid.cardWidth(), 132);
  grid.resize(840, 500);
  EXPECT_LE(grid.cardWidth(), 160);
  // The upper limit of 160 alone would also pass if the cards had kept their compact size.
  EXPECT_GT(grid.cardWidth(), 132);
}

// A compact card keeps the whole price with its unit: the type gets smaller, the text is not cut.
TEST_F(RegisterScreenTest, CompactCardsShowTheWholePriceAndUnit) {
  const std::int64_t dairy = addCategory(QStringLiteral("Dairy"));
  // All three items have sort order 0, so they appear as inserted and Paneer is row 0, the only
  // one priced by the kilogram. The loop below relies on this.
  addItem({.name = QStringLiteral("Paneer"), .categoryId = dairy, .unit = "KGS", .price = 400});
  // The long amount is there to put pressure on the width; the other two prices are short.
  addItem({.name = QStringLiteral("Ghee tin"), .categoryId = dairy, .price = 1234567.5});
  addItem({.name = QStringLiteral("Curd"), .categoryId = dairy, .price = 45});
  QWidget window;
  // At 700 pixels the window is under the 840 step, so the cards take their compact shape.
  window.resize(700, 600);
  auto* grid = new ItemGrid(*container, &window);
  grid->resize(700, 600);
  window.show();
  ASSERT_EVENTUALLY_EQ(grid->shownItems().size(), 3u);
  QListView* cards = grid->cards();
  const int priceWidth = grid->cardWidth() - 17;  // the card less its border and margins
  QFont bold = cards->font();
  bold.setBold(true);
  for (int row = 0; row < 3; ++row) {
    const QString text = cards->model()->index(row, 0).data(ItemGridModel::priceTextRole).toString();
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(text.endsWith(row == 0 ? " / kg" : " / nos"));
    // The font is asked for just as the card's delegate would choose it, from the view's font, the
    // text and the room for it, so the width can be measured without painting.
    const QFont shown = ItemCardDelegate::priceFont(cards->font(), text, priceWidth);
    EXPECT_LE(QFontMetrics(shown).horizontalAdvance(text), priceWidth);
    // Only a price too long for the card loses size.
    if (QFontMetrics(bold).horizontalAdvance(text) <= priceWidth) {
      // A font set in points reports no pixel size of its own, so the sizes are compared through
      // QFontInfo, which gives those in use.
      EXPECT_EQ(QFontInfo(shown).pixelSize(), QFontInfo(bold).pixelSize());
    }
  }
}

// A row of the stock rule: the item, whether the shop tracks stock, and the badge expected. The
// colour is compared only while tracking is on.
struct BadgeCase {
  GridItem item;
  bool stockTracking;
  QString text;
  QRgb color;
};

// Stock equal to the threshold already counts as low: 5 with a threshold of 5 is orange. Without a
// threshold of its own an item uses 10, so 10 is orange and 10.5 is green. Unlimited stock shows ∞
// even at -3, and with tracking off the text is empty.
TEST_F(RegisterScreenTest, GridBadgesFollowTheStockRule) {
  const std::vector<BadgeCase> cases{
      {{.name = "AtThreshold", .categoryId = 1, .stock = 5, .threshold = 5.0}, true, "5 nos", 0xFFED8936},
      {{.name = "Empty", .categoryId = 1, .stock = 0}, true, "0 nos", 0xFFE53E3E},
      {{.name = "DefaultTen", .categoryId = 1, .stock = 10}, true, "10 nos", 0xFFED8936},
      {{.name = "AboveTen", .categoryId = 1, .stock = 10.5, .unit = "KGS"}, true, "10.5 kg", 0xFF38A169},
      {{.name = "Untracked", .categoryId = 1, .stock = -3, .unlimited = true}, true, "∞", 0xFF1A227F},
      {{.name = "TrackingOff", .categoryId = 1, .stock = 0}, false, QString(), 0xFFE53E3E},
  };
  for (const BadgeCase& c : cases) {
    addItem(c.item);
    // The rows of earlier cases stay in the database and getSingle expects one match, so each case
    // needs a name of its own.
    const Item item = await(database()->select(database()->items()).where(database()->items().name.equals(c.item.name)).getSingle());
    ItemGridModel model;
    // The model is filled directly, without a grid, so the badge can be read at once and depends
    // on nothing but the item and these two flags.
    model.show({item}, {.showStock = c.stockTracking, .dark = false});
    const QModelIndex index = model.index(0);
    EXPECT_EQ(model.data(index, ItemGridModel::stockTextRole).toString(), c.text) << c.item.name.toStdString();
    if (c.stockTracking) {
      EXPECT_EQ(model.data(index, ItemGridModel::stockColorRole).value<QColor>().rgba(), c.color)
          << c.item.name.toStdString();
    }
  }
}

TEST_F(RegisterScreenTest, TappingACountCardAddsOneUnitAtOnce) {
  const std::int64_t dairy = addCategory(QStringLiteral("Dairy"));
  addItem({.name = QStringLiteral("Milk"), .categoryId = dairy, .stock = 0});  // out of stock is added all the same
  ItemGrid grid(*container);
  grid.resize(900, 600);
  grid.show();
  ASSERT_EVENTUALLY_EQ(grid.shownItems().size(), 1u);
  QListView* cards = grid.cards();
  const QRect card = cards->visualRect(cards->model()->index(0, 0));
  // visualRect gives viewport coordinates, and a list view gets its mouse events through the
  // viewport, so the click goes there and not to the view.
  QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, card.center());
  ASSERT_EVENTUALLY_EQ(cartState().items.size(), 1u);
  EXPECT_EQ(cartState().items[0].item.name, QStringLiteral("Milk"));
  EXPECT_EQ(cartState().items[0].quantity, 1);
}

TEST_F(RegisterScreenTest, CartArrowKeysMoveTheSelectionAndStopAtTheEnds) {
  for (const char* name : {"Tea", "Coffee", "Bun"}) {
    cart()->addItem(insertItem({.name = QString::fromLatin1(name), .price = 10}));
    // Moves the test's clock on so that the three lines are not added at the same moment.
    clock->advance(std::chrono::seconds(1));
  }
  settle();
  CartView view(*container);
  view.resize(400, 600);
  view.show();
  ASSERT_EQ(view.lineRows().size(), 3);
  EXPECT_EQ(view.selectedLine(), std::nullopt);
  // With three lines the selection goes from none to 2, stays at 2 on Down, then takes 1 and 0 and
  // stays at 0 on the third Up.
  press(&view, Qt::Key_Up);
  EXPECT_EQ(view.selectedLine(), 2);  // Up from nothing starts at the newest line
  press(&view, Qt::Key_Down);
  EXPECT_EQ(view.selectedLine(), 2);  // clamped at the end
  press(&view, Qt::Key_Up);
  press(&view, Qt::Key_Up);
  press(&view, Qt::Key_Up);
  EXPECT_EQ(view.selectedLine(), 0);  // and at the start
  // With the last line gone, index 1 is the new end: the first Down goes from 0 to 1 and the
  // second stays there. A limit still held from the three lines would let it reach 2.
  cart()->removeItem(cartState().items[2].item);
  press(&view, Qt::Key_Down);
  press(&view, Qt::Key_Down);
  EXPECT_EQ(view.selectedLine(), 1);
}

TEST_F(RegisterScreenTest, CartLineControlsEditThroughTheController) {
  const Item tea = insertItem({.name = QStringLiteral("Tea"), .price = 10});
  const Item rice = insertItem({.name = QStringLiteral("Rice"), .price = 60, .sellUnit = QStringLiteral("KGS")});
  cart()->addItem(tea);
  cart()->addItem(rice, 0.35);
  settle();
  CartView view(*container);
  view.show();
  // Looks the row up again on each click, because the lines change between clicks and a kept row
  // or button could belong to a line that is gone.
  const auto click = [&view](int line, const char* control) {
    view.lineRows().at(line)->findChild<QAbstractButton*>(QLatin1String(control))->click();
  };
  click(0, "lineUp");
  EXPECT_EQ(cartState().items[0].quantity, 2);
  click(0, "lineDown");
  EXPECT_EQ(cartState().items[0].quantity, 1);
  click(1, "lineDown");
  // 0.35 less 0.1 is not exactly 0.25 in binary floating point, hence the tolerance.
  EXPECT_NEAR(cartState().items[1].quantity, 0.25, 1e-9);  // a decimal line steps by 0.1
  click(0, "lineDown");
  ASSERT_EQ(cartState().items.size(), 1u);  // a count line of 1 goes
  cart()->updateQuantity(rice, 0.1);
  click(0, "lineDown");
  EXPECT_TRUE(cartState().items.empty());

  // What each parser makes of the same typed text; nullopt means that the text is refused.
  struct Entry {
    const char* text;
    std::optional<double> quantity;
    std::optional<double> price;
  };
  // Quantities take a comma as the decimal mark and prices do not: "2,5" is 2.5 or refused. Zero
  // is a valid price but not a quantity. Three decimals pass for a quantity, as in 10.555, but not
  // for a price, and four are refused by both.
  for (const Entry& e : std::vector<Entry>{{"2,5", 2.5, std::nullopt},
                                           {" 3 ", 3, 3},
                                           {"0", std::nullopt, 0},
                                           {"-1", std::nullopt, std::nullopt},
                                           {"abc", std::nullopt, std::nullopt},
                                           {"12,50", 12.5, std::nullopt},
                                           // Finer than the register keeps: the bill writer would refuse them.
                                           {"10.555", 10.555, std::nullopt},
                                           {"1.0005", std::nullopt, std::nullopt}}) {
    EXPECT_EQ(parseLineQuantity(QString::fromLatin1(e.text)), e.quantity) << e.text;
    EXPECT_EQ(parseLinePrice(QString::fromLatin1(e.text)), e.price) << e.text;
  }
}

TEST_F(RegisterScreenTest, CartTotalsTexts) {
  CartView view(*container);
  view.show();
  EXPECT_TRUE(view.lineRows().isEmpty());
  // An empty cart still shows a discount of zero with its minus sign, while the item count and the
  // pill are blank.
  EXPECT_EQ(view.shownText(QStringLiteral("discountValue")), QStringLiteral("-") + money(0));
  EXPECT_EQ(view.shownText(QStringLiteral("itemCountLabel")), QString());
  EXPECT_EQ(view.shownText(QStringLiteral("cartCountPill")), QString());

  // The spaces around the label are deliberate: the cart has to show it trimmed, as "Qty". Saving
  // it before the items are added means the lines are first counted under the new label.
  await(container->notifier(shopProfileProvider)
            ->saveProfile(container->read(shopProfileProvider).copyWith({.receiptItemCountLabel = QStringLiteral(" Qty ")})));
  cart()->addItem(insertItem({.name = QStringLiteral("Rice"), .price = 40, .sellUnit = QStringLiteral("KGS")}), 2.5);
  cart()->addItem(insertItem({.name = QStringLiteral("Soap"), .price = 30, .taxPercent = 5}));
  settle();
  // 2.5 kg of rice and one soap make 3.5. The pill has room for whole numbers and shows 4, while
  // the count in the totals keeps the fraction.
  EXPECT_EQ(view.shownText(QStringLiteral("cartCountPill")), QStringLiteral("4"));  // 3.5 rounds away from zero
  EXPECT_EQ(view.shownText(QStringLiteral("itemCountLabel")), QStringLiteral("Qty"));
  EXPECT_EQ(view.shownText(QStringLiteral("itemCountValue")), QStringLiteral("3.5"));
  EXPECT_EQ(view.shownText(QStringLiteral("taxLabel")), QStringLiteral("Tax"));
  EXPECT_EQ(view.shownText(QStringLiteral("totalValue")),
            container->read(currencyFormatterProvider).format(cartState().total().rupees(), true));
  const QList<QWidget*> rows = view.lineRows();
  // The trailing space belongs to the expected text. A line without tax has no note label at all,
  // so the lookup for rice gives null and not an empty label.
  EXPECT_EQ(rows[1]->findChild<QLabel*>(QStringLiteral("lineNote"))->text(), QStringLiteral("Tax: 5.0% "));
  EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("lineNote")), nullptr);
  EXPECT_EQ(rows[0]->findChild<QAbstractButton*>(QStringLiteral("lineQuantity"))->text(), QStringLiteral("2.5 kg"));
}

TEST_F(RegisterScreenTest, OrderTypeChoicesGoIntoTheCart) {
  QWidget row;
  auto* hidden = new OrderTypeSelector(*container, false, &row);
  // isVisible() is true only if the parent is visible too, so the row is shown first. What hides
  // the selector is then its own setting.
  row.show();
  EXPECT_FALSE(hidden->isVisible());  // off by default
  await(container->notifier(orderTypeEnabledProvider)->set(true));
  EXPECT_TRUE(hidden->isVisible());
  OrderTypeSelector& selector = *hidden;
  EXPECT_EQ(selector.text(), QStringLiteral("Order type"));
  QStringList entries;
  for (QAction* entry : selector.choices()->actions()) entries << entry->text();
  EXPECT_EQ(entries, (QStringList{"Dine-in", "Takeaway", "Delivery"}));
  cart()->addItem(insertItem({.name = QStringLiteral("Tea"), .price = 10}));
  settle();
  // Triggers the menu's entry without opening the menu. Index 1 is Takeaway in the list checked
  // above, and both the cart and the selector's own text have to follow.
  selector.choices()->actions()[1]->trigger();
  EXPECT_EQ(cartState().orderType, OrderType::takeaway);
  EXPECT_EQ(selector.text(), QStringLiteral("Takeaway"));
}

TEST_F(RegisterScreenTest, AScannedCodeAddsItsItemToTheCart) {
  const std::int64_t dairy = addCategory(QStringLiteral("Dairy"));
  addItem({.name = QStringLiteral("Milk"), .categoryId = dairy, .code = QStringLiteral("8901234")});
  BillingScreen screen(*container, std::nullopt, [](const QString&) {});
  screen.resize(1200, 800);
  screen.show();
  // A scanner types into the window, as a keyboard does.
  QWindow* window = screen.windowHandle();
  // No field is clicked or focused first: the screen itself has to gather the digits and take
  // Return as the end of the code.
  for (const QChar digit : QStringLiteral("8901234")) QTest::keyClick(window, digit.toLatin1());
  QTest::keyClick(window, Qt::Key_Return);
  ASSERT_EVENTUALLY_EQ(cartState().items.size(), 1u);
  EXPECT_EQ(cartState().items[0].item.name, QStringLiteral("Milk"));
  ASSERT_EVENTUALLY_EQ(screen.bannerText(), QStringLiteral("✓ Milk added"));

  for (const QChar digit : QStringLiteral("12345")) QTest::keyClick(window, digit.toLatin1());
  QTest::keyClick(window, Qt::Key_Return);
  // The banner names 12345 alone, so the Return after the first scan has ended that code and none
  // of its digits run into this one.
  ASSERT_EVENTUALLY_EQ(screen.bannerText(), QStringLiteral("✗ Item not found: 12345"));
}

// An item kept under twelve digits prints on its EAN-13 label with the check digit as the thirteenth: a scan of
// the label finds the item. Thirteen digits whose last is not their check digit are another code.
TEST_F(RegisterScreenTest, AScanOfAnEan13LabelFindsTheItemKeptUnderItsTwelveDigits) {
  addItem({.name = QStringLiteral("Ghee"), .categoryId = addCategory(QStringLiteral("Dairy")),
           .code = QStringLiteral("890123456789")});
  BillingScreen screen(*container, std::nullopt, [](const QString&) {});
  screen.resize(1366, 768);
  screen.show();
  QWindow* window = screen.windowHandle();
  // The check digit comes from weighting the twelve digits 1, 3, 1, 3 and so on. For 890123456789
  // the sum is 130, already a multiple of ten, so the digit is 0 and the label reads
  // 8901234567890.
  for (const QChar digit : QStringLiteral("8901234567890")) QTest::keyClick(window, digit.toLatin1());
  QTest::keyClick(window, Qt::Key_Return);
  ASSERT_EVENTUALLY_EQ(cartState().items.size(), 1u);
  EXPECT_EQ(cartState().items[0].item.name, QStringLiteral("Ghee"));
  // Ends in 1 where the check digit is 0, so it must not be cut down to the twelve digits and find
  // Ghee. The lookup is called directly, because only its answer matters here.
  EXPECT_EQ(await(BarcodeScanService::findLocalItem(database(), QStringLiteral("8901234567891"))), std::nullopt);
}

TEST_F(RegisterScreenTest, F4PrintsTheCounterCartAsAKotOrSaysWhyItCouldNot) {
  QWidget host;
  // The outcome of printing is reported in a snack bar, which needs a host to appear in, so the
  // screen is a child of a window that has the messenger installed.
  SnackBarMessenger::install(&host, clock);
  auto* screen = new BillingScreen(*container, std::nullopt, [](const QString&) {}, &host);
  host.resize(1200, 800);
  screen->resize(1200, 800);
  host.show();
  cart()->addItem(insertItem({.name = QStringLiteral("Tea"), .price = 10}));
  settle();
  // False means that the key was not taken. With KOT printing on, the same key returns true even
  // though the ticket fails, because the failure is only reported later, in the snack bar.
  EXPECT_FALSE(screen->runShortcut(Qt::Key_F4, {}));  // KOT printing is off
  await(container->notifier(kotEnabledProvider)->setEnabled(true));
  EXPECT_TRUE(screen->runShortcut(Qt::Key_F4, {}));
  ASSERT_EVENTUALLY(scaffoldMessengerKey()->current() != nullptr);
  EXPECT_EQ(scaffoldMessengerKey()->current()->message(), QStringLiteral("KOT failed: No printer connected. Connect a printer in Settings."));
  EXPECT_EQ(scaffoldMessengerKey()->current()->background().rgba(), 0xFFED8936);
  settle();
  const std::vector<KotTicket> tickets = await(database()->select(database()->kotTickets()).get());
  EXPECT_TRUE(tickets.empty());  // a ticket that did not print is not recorded
  // The failed ticket must not cost the cashier the bill: the line is still in the cart for
  // another try.
  EXPECT_EQ(cartState().items.size(), 1u);
}

TEST_F(RegisterScreenTest, TheModeIsStoredAndRestoredOnANewScreen) {
  {
    // The inner block destroys this screen before restart(), so the next one can learn the mode
    // only from what was stored.
    BillingScreen screen(*container, std::nullopt, [](const QString&) {});
    screen.resize(1200, 800);
    screen.show();
    EXPECT_EQ(screen.mode(), BillingMode::dashboard);
    EXPECT_NE(screen.itemGrid(), nullptr);
    screen.setMode(BillingMode::quickEntry);
    // The grid exists only in the dashboard mode; itemGrid() gives null in quick entry, so callers
    // have to check it.
    EXPECT_EQ(screen.itemGrid(), nullptr);
    EXPECT_EQ(screen.statusBar()->chipText(QStringLiteral("modeChip")), QStringLiteral("QUICK"));
    settle();
  }
  EXPECT_EQ(container->read(preferencesProvider)->getString(kBillingModeKey), QStringLiteral("quickEntry"));
  restart();
  BillingScreen again(*container, std::nullopt, [](const QString&) {});
  again.show();
  ASSERT_EVENTUALLY_EQ(again.mode(), BillingMode::quickEntry);

  // "scan" is not the stored name of a mode. An unknown value has to fall back to the dashboard.
  await(container->read(preferencesProvider)->setString(kBillingModeKey, QStringLiteral("scan")));
  BillingScreen unknown(*container, std::nullopt, [](const QString&) {});
  // A new screen starts in the dashboard mode anyway, so waiting for that value would pass at
  // once. Settling first gives the stored text time to be read and, if it were wrongly accepted,
  // to show.
  settle();
  EXPECT_EQ(unknown.mode(), BillingMode::dashboard);
}

// One screen is taken through both layouts, 840 pixels wide and then 839, so the test also covers
// the change between them while staff and cart are already set.
TEST_F(RegisterScreenTest, TheHeaderAndStatusBarTexts) {
  BillingScreen wide(*container, std::nullopt, [](const QString&) {});
  wide.resize(840, 700);
  wide.show();
  EXPECT_FALSE(wide.isCompact());
  EXPECT_EQ(wide.findChild<QLabel*>(QStringLiteral("registerTitle"))->text(), QStringLiteral("Morvado"));
  EXPECT_EQ(wide.findChild<QLabel*>(QStringLiteral("registerSubtitle"))->text(), QStringLiteral("Terminal"));
  QStringList modes;
  for (const char* name : {"mode_dashboard", "mode_quickEntry", "mode_scanner"}) {
    modes << wide.findChild<QPushButton*>(QLatin1String(name))->text();
  }
  EXPECT_EQ(modes, (QStringList{"Grid", "Quick", "Scan"}));
  EXPECT_EQ(wide.findChild<QAbstractButton*>(QStringLiteral("printerButton"))->toolTip(),
            QStringLiteral("No printer — tap to connect"));
  EXPECT_EQ(wide.statusBar()->chipText(QStringLiteral("printsChip")), QStringLiteral("Prints: 0"));
  EXPECT_EQ(wide.statusBar()->chipText(QStringLiteral("itemsChip")), QStringLiteral("0 items"));
  EXPECT_EQ(wide.statusBar()->chipText(QStringLiteral("modeChip")), QStringLiteral("GRID"));
  EXPECT_EQ(wide.findChild<QWidget*>(QStringLiteral("tablesButton")), nullptr);

  container->notifier(currentStaffProvider)->set(StaffUser{.id = 3, .name = QStringLiteral("Asha")});
  // A signed-in member of staff is not enough for the chip; the setting turned on in the next step
  // is needed as well.
  EXPECT_EQ(wide.findChild<QWidget*>(QStringLiteral("staffChip")), nullptr);  // only while staff login is on
  await(container->notifier(staffLoginEnabledProvider)->set(true));
  EXPECT_EQ(wide.statusBar()->chipText(QStringLiteral("staffChip")), QStringLiteral("Asha — tap to lock"));

  wide.resize(839, 700);
  EXPECT_TRUE(wide.isCompact());
  // The compact layout removes the title instead of hiding it, so the lookup gives null.
  EXPECT_EQ(wide.findChild<QLabel*>(QStringLiteral("registerTitle")), nullptr);
  cart()->addItem(insertItem({.name = QStringLiteral("Rice"), .price = 40, .sellUnit = QStringLiteral("KGS")}), 0.4);
  settle();
  EXPECT_EQ(wide.findChild<QPushButton*>(QStringLiteral("segment1"))->text(), QStringLiteral("Cart"));
  // 0.4 kg rounds to 0, and the compact chip leaves out the word "items". The staff chip is
  // shortened in the same way, to the name alone.
  EXPECT_EQ(wide.statusBar()->chipText(QStringLiteral("itemsChip")), QStringLiteral("0"));
  EXPECT_EQ(wide.statusBar()->chipText(QStringLiteral("staffChip")), QStringLiteral("Asha"));
  QWidget* staffChip = wide.statusBar()->findChild<QWidget*>(QStringLiteral("staffChip"));
  QTest::mouseClick(staffChip, Qt::LeftButton, {}, staffChip->rect().center());
  // Signing out ends after the click returns, so it is waited for; the chip is looked up again
  // afterwards, because the old pointer may no longer be valid.
  ASSERT_EVENTUALLY(!container->read(currentStaffProvider).has_value());  // the tap signs out
  EXPECT_EQ(wide.statusBar()->findChild<QWidget*>(QStringLiteral("staffChip")), nullptr);
  wide.setMode(BillingMode::scanner);
  EXPECT_EQ(wide.findChild<QWidget*>(QStringLiteral("registerFooter")), nullptr);
  // The "Exception: " in front is dropped, so the cashier reads only the message itself.
  EXPECT_EQ(shownErrorText(QStringLiteral("Exception: No printer connected")), QStringLiteral("No printer connected"));
}

}  // namespace
}  // namespace morvado
