/*
 * Drives the scan panel and its sidebar with real key and mouse events, then checks the cart, the
 * snack bar and the requests the fake server recorded. Most tests seed items through the fixture
 * and fill the cart through its controller before reading the widgets. Cart changes and messages
 * can arrive after the event that caused them, so results are mostly polled with the EVENTUALLY
 * macros. Expected amounts go through the container's own currency formatter instead of being
 * spelled out.
 */
#include "core/l10n/currency_notifier.h"
#include "features/billing/presentation/scan_mode_view.h"
#include "features/billing/presentation/scan_mode_view_sidebar.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "register_panel_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <chrono>

namespace morvado::testing {
namespace {

// Plays a cashier who cancels the import of a product found online: the empty optional means
// nothing was imported.
Task<std::optional<OffImportResult>> declineScannedProduct(std::int64_t, OffProduct) { co_return std::nullopt; }

class ScanModeTest : public RegisterPanelTest {
 protected:
  // Returns only after polling loaded(), so tests type into a view that has its data. A timeout is
  // recorded with EXPECT because a fatal ASSERT needs a function returning void; the test then
  // carries on with the view.
  ScannerView* openScanner() {
    auto* view = new ScannerView(*container, declineScannedProduct, &host);
    view->resize(900, 700);
    view->show();
    EXPECT_TRUE(waitUntil([view] { return view->loaded(); }));
    return view;
  }
  // Replaces the whole text in one step, so anything left from an earlier scan is gone before
  // Return submits it.
  static void scan(ScannerView* view, const QString& text) {
    view->scanField()->setText(text);
    QTest::keyClick(view->scanField(), Qt::Key_Return);
  }
  QString money(double amount, bool isTotal = false) {
    return container->read(currencyFormatterProvider).format(amount, isTotal);
  }
  // Waits for the load first, so copyWith starts from the loaded profile and the load cannot
  // overwrite what is saved here.
  void saveProfile(ShopProfile::Changes changes) {
    await(container->notifier(shopProfileProvider)->loaded());
    await(container->notifier(shopProfileProvider)->saveProfile(container->read(shopProfileProvider).copyWith(changes)));
  }
};

TEST_F(ScanModeTest, ASubmittedTextAddsTheOneMatchOrSaysHowManyMatch) {
  // Twenty-five matches are more than the list shows, which is why the "cola" case below reports
  // 20.
  for (int n = 1; n <= 25; ++n) addItem({.name = QStringLiteral("Cola %1").arg(n)});
  for (const char* name : {"Lemon Soda", "Lemon Tea", "Lemonade"}) addItem({.name = name});
  addItem({.name = "Masala Chips", .code = "CHIPS-9"});
  ScannerView* view = openScanner();
  // The field keeps its text only when several items match, so the cashier can still pick one;
  // after an add or a failed lookup it is emptied for the next scan.
  const struct {
    const char* typed;
    const char* message;  // none: added
    const char* fieldAfter;
  } cases[] = {
      {"cola", "20 items match — pick one from the list", "cola"},
      {"LEMON", "3 items match — pick one from the list", "LEMON"},
      {"chips-9", nullptr, ""},  // a code part, in any case, matches too
      {"Juice", "Item not found: Juice", ""},
      {"   ", "Item not found:    ", ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.typed);
    // Without this, the wait below could be satisfied by a message left over from the previous
    // case.
    scaffoldMessengerKey()->hideCurrent();
    // The cart is not emptied between cases, so each one is measured against the count it started
    // with.
    const std::size_t linesBefore = cartState().items.size();
    scan(view, test.typed);
    if (test.message) {
      ASSERT_EVENTUALLY_EQ(snackBarText(), test.message);
      EXPECT_EQ(cartState().items.size(), linesBefore);
    } else {
      ASSERT_EVENTUALLY(cartState().items.size() == linesBefore + 1);
    }
    ASSERT_EVENTUALLY_EQ(view->scanField()->text(), test.fieldAfter);
  }
  // No Return is pressed here: changing the text alone must refresh the suggestions, and at once,
  // since nothing is awaited.
  view->scanField()->setText("cola");
  EXPECT_EQ(view->suggestions()->count(), 20);
  view->scanField()->setText("");
  EXPECT_TRUE(view->suggestions()->isHidden());
}

TEST_F(ScanModeTest, AScannedCodeAddsItsItemAtOnceAndChoosingASuggestionAddsIt) {
  const Item tea = addItem({.name = "Tea", .code = "8901030865278"});
  const Item coffee = addItem({.name = "Coffee"});
  ScannerView* view = openScanner();
  // Types the digits one key at a time and ends with Return, so the suggestions see each partial
  // code on the way.
  QTest::keyClicks(view->scanField(), "8901030865278");
  QTest::keyClick(view->scanField(), Qt::Key_Return);
  ASSERT_EVENTUALLY(cartState().items.size() == 1U);
  EXPECT_EQ(cartState().items.front().item.id, tea.id);
  ASSERT_EVENTUALLY(view->scanField()->text().isEmpty());
  // A code found among the shop's own items must not cause an online lookup.
  EXPECT_TRUE(server.requests().empty());

  QTest::keyClicks(view->scanField(), "cof");
  ASSERT_EQ(view->suggestions()->count(), 1);
  QListWidgetItem* row = view->suggestions()->item(0);
  // Emits the list's signal directly, so the test does not depend on where the row is drawn.
  emit view->suggestions()->itemClicked(row);
  ASSERT_EVENTUALLY(cartState().items.size() == 2U);
  EXPECT_EQ(cartState().items.back().item.id, coffee.id);
  ASSERT_EVENTUALLY(view->scanField()->text().isEmpty());

  // A product found online whose import the cashier cancels: the field empties, nothing is said.
  server.respond("GET", "/api/v2/product/8901719110016.json",
                 {.body = R"({"status":1,"product":{"product_name":"Parle-G Biscuits"}})"});
  scaffoldMessengerKey()->hideCurrent();
  scan(view, "8901719110016");
  // The field was filled by scan(), so finding it empty together with one request shows that the
  // lookup went out and its handling ended.
  ASSERT_EVENTUALLY(server.requests().size() == 1U && view->scanField()->text().isEmpty());
  // That something does not happen cannot be polled for, so pending work is let through before the
  // message and the cart are checked.
  settle();
  EXPECT_EQ(snackBarText(), "");
  EXPECT_EQ(cartState().items.size(), 2U);
}

TEST_F(ScanModeTest, TheSteppersChangeQuantitiesThroughTheController) {
  const Item rice = addItem({.name = "Rice", .code = "R1", .price = 60, .sellUnit = "KGS", .categoryId = 3});
  const Item soap = addItem({.name = "Soap", .price = 25});
  cart()->addItem(rice, 0.5);
  cart()->addItem(soap, 1);
  ScannerView* view = openScanner();
  ASSERT_EVENTUALLY(cartState().items.size() == 2U);
  settle();
  // The last text is the line total: 60 a kilogram times 0.5 gives 30. The first joins the name
  // and the category with a line break.
  EXPECT_EQ(view->lineTexts(0), QStringList({"Rice\nCat 3", "R1", money(60), "0.5", money(30)}));
  EXPECT_EQ(view->lineTexts(1).at(1), "—");

  // An item sold by weight steps by 0.1: 0.5 becomes 0.6, and two steps down give 0.4. The
  // comparisons use ==, so stepping must not leave floating-point drift.
  QTest::mouseClick(view->plusButton(0), Qt::LeftButton);
  ASSERT_EVENTUALLY(cartState().items.front().quantity == 0.6);
  EXPECT_EQ(view->lineTexts(0).at(3), "0.6");
  QTest::mouseClick(view->minusButton(0), Qt::LeftButton);
  QTest::mouseClick(view->minusButton(0), Qt::LeftButton);
  ASSERT_EVENTUALLY(cartState().items.front().quantity == 0.4);

  // A counted item steps by whole units: 1 becomes 2, and two steps down reach 0, which removes
  // the line instead of keeping it at zero.
  QTest::mouseClick(view->plusButton(1), Qt::LeftButton);
  ASSERT_EVENTUALLY(cartState().items.back().quantity == 2.0);
  QTest::mouseClick(view->minusButton(1), Qt::LeftButton);
  QTest::mouseClick(view->minusButton(1), Qt::LeftButton);
  ASSERT_EVENTUALLY(cartState().items.size() == 1U);
  // Only the rice is left, so it is row 0.
  QTest::mouseClick(view->removeButton(0), Qt::LeftButton);
  ASSERT_EVENTUALLY(cartState().items.empty());
}

TEST_F(ScanModeTest, TheSidebarShowsTheCartsFigures) {
  const Item soap = addItem({.name = "Soap", .price = 25});
  const Item rice = addItem({.name = "Rice", .price = 60, .sellUnit = "KGS"});
  auto* sidebar = new ScannerSidebar(*container, &host);
  sidebar->show();
  using Rows = QList<QPair<QString, QString>>;
  EXPECT_EQ(sidebar->summaryRows(), Rows({{"Subtotal", money(0)},
                                          {"Tax", money(0)},
                                          {"Discounts", "-" + money(0)},
                                          {"TOTAL DUE", money(0, true)}}));

  cart()->addItem(soap, 2);
  cart()->addItem(rice, 1.5);
  ASSERT_EVENTUALLY(cartState().items.size() == 2U);
  // 1000 paise are 10 rupees. The lines come to 2 × 25 + 1.5 × 60 = 140, so 130 is due; the tax is
  // already within the prices and is not added.
  cart()->setDiscount(Money::fromPaise(1000));
  // A label of blanks counts as unset, so the row is called "Items".
  saveProfile({.pricesIncludeTax = true, .receiptItemCountLabel = QStringLiteral("  ")});
  EXPECT_EQ(sidebar->summaryRows(), Rows({{"Subtotal", money(cartState().subtotal().rupees())},
                                          {"Tax (included)", money(cartState().taxAmount().rupees())},
                                          {"Discounts", "-" + money(10)},
                                          {"Items", "3.5"},
                                          {"TOTAL DUE", money(130, true)}}));

  // The label is shown trimmed. With the rice set to 1 the count is 2 + 1, written "3.0" with its
  // decimal.
  saveProfile({.receiptItemCountLabel = QStringLiteral(" Pieces ")});
  cart()->updateQuantity(rice, 1);
  EXPECT_EQ(sidebar->summaryRows().at(3), (QPair<QString, QString>("Pieces", "3.0")));
}

TEST_F(ScanModeTest, TheQuickActionKeysAreTheRegistersOwn) {
  auto* sidebar = new ScannerSidebar(*container, &host);
  // An empty key means that the tile has no shortcut to look for.
  const struct {
    const char* title;
    const char* key;
  } cases[] = {{"Print Last", "Ctrl+P"}, {"Cash Drawer", "Alt+D"}, {"Find Member", ""}, {"Price Look", ""}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.title);
    QPushButton* tile = sidebar->tile(test.title);
    ASSERT_NE(tile, nullptr);
    QStringList texts;
    // Reads only the labels placed directly on the tile, not those inside nested widgets.
    for (const QLabel* label : tile->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) texts << label->text();
    if (*test.key != '\0') EXPECT_TRUE(texts.contains(test.key));
    for (const char* otherKey : {"F4", "F6"}) EXPECT_FALSE(texts.contains(otherKey));
  }
  QTest::mouseClick(sidebar->tile("Price Look"), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(snackBarText(), "Use the scan field on the left to look up a price.");
}

}  // namespace
}  // namespace morvado::testing
