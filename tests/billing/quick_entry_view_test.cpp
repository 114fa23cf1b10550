/*
 * Drives the quick entry view by keyboard, as a cashier or a scanner would, and checks what it
 * shows and what lands in the cart. The view alternates between two steps: a code picks an item,
 * then a quantity adds it and returns to the code step. Both steps share one entry field, so what
 * a text means depends on the step and on how fast its keys arrive. Time comes from the fixture's
 * clock, which the tests move by hand, and a code missing from the catalogue may go to a product
 * service played by the test server. Tests wait for the list panel before typing, because the
 * catalogue loads after the view opens.
 */
#include "features/billing/presentation/quick_entry_view.h"
#include "register_panel_fixture.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <chrono>

namespace morvado::testing {
namespace {

using Step = QuickEntryView::Step;

const char* kProductBody = R"({"status":1,"product":{"product_name":"Parle-G Biscuits","brands":"Parle"}})";

// Stands in for a user who edits the name and price before accepting. The name differs from the
// one in the server's answer, so a test can tell which of the two reached the item.
Task<std::optional<OffImportResult>> confirmProduct(std::int64_t categoryId, OffProduct) {
  co_return OffImportResult{.name = "Parle-G 250 g", .price = 25, .categoryId = categoryId};
}
Task<std::optional<OffImportResult>> cancelProduct(std::int64_t, OffProduct) { co_return std::nullopt; }

class QuickEntryViewTest : public RegisterPanelTest {
 protected:
  // The prompt cancels unless a test passes another, so an online match imports nothing by
  // accident. The view is a child of host, which deletes it with itself.
  QuickEntryView* open(OffImportPrompt prompt = cancelProduct) {
    auto* view = new QuickEntryView(*container, std::move(prompt), &host);
    view->resize(900, 700);
    view->show();
    return view;
  }
  // As a keyboard or a scanner types it, ended by Enter.
  static void typeAndEnter(QuickEntryView* view, const QString& text) {
    QTest::keyClicks(view->entryField(), text);
    QTest::keyClick(view->entryField(), Qt::Key_Return);
  }
  static void waitForListed(QuickEntryView* view) {
    ASSERT_TRUE(waitUntil([view] { return view->shownPanel() == "list"; }));
  }
};

TEST_F(QuickEntryViewTest, ATypedCodeNamesAnItemByCodeThenIdThenName) {
  const Item masala = addItem({.name = "Masala Tea", .code = "T1"});
  const Item coffee = addItem({.name = "Coffee", .code = "3"});
  const Item green = addItem({.name = "Green Tea"});
  const Item mint = addItem({.name = "Mint Tea 12"});
  // The EAN-13 check digit of 890123456789 comes from weighting its digits 1 and 3 in turn: the
  // sum is 130, already a multiple of 10, so the digit is 0 and the label reads 8901234567890. The
  // gift card's name holds the same thirteen digits, and the code must win over it.
  const Item biscuits = addItem({.name = "Biscuits", .code = "890123456789"});
  addItem({.name = "Gift card 8901234567890"});
  QuickEntryView* view = open();
  waitForListed(view);
  const struct {
    const char* typed;
    std::optional<std::int64_t> found;
  } cases[] = {
      {"T1", masala.id},       {"3", coffee.id},   // a code wins over the item with that id
      {"1", masala.id},        {"tea", masala.id},  // id, then the first name in catalogue order
      {"GREEN", green.id},     {"12", mint.id},
      {" T1 ", masala.id},     {"t1", std::nullopt},  // codes are matched exactly
      {"Chai", std::nullopt},
      // The EAN-13 label of a twelve-digit code, its check digit added, before a name that holds those digits.
      {"8901234567890", biscuits.id},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.typed);
    // "12" is neither a code nor an id among these six items, so it falls through to the names,
    // where Mint Tea 12 comes before the gift card.
    typeAndEnter(view, test.typed);
    if (test.found) {
      ASSERT_EVENTUALLY(view->step() == Step::waitingForQty);
      EXPECT_EQ(view->pendingItem()->id, *test.found);
      EXPECT_EQ(view->shownPanel(), "found");
      EXPECT_EQ(view->foundHint(), "Enter quantity below (Enter = 1)");
    } else {
      ASSERT_EVENTUALLY(view->notFoundCode().has_value());
      EXPECT_EQ(*view->notFoundCode(), QString(test.typed).trimmed());
      EXPECT_EQ(view->shownPanel(), "notFound");
      EXPECT_EQ(view->step(), Step::waitingForCode);
    }
    EXPECT_EQ(view->entryField()->text(), "");
    // Escape leaves the found and the not-found panel alike, and it drops the waiting quantity.
    // Without it the next typed text would be read as a quantity for the previous item.
    QTest::keyClick(view->entryField(), Qt::Key_Escape);
    EXPECT_EQ(view->shownPanel(), "list");
  }
  // Naming an item adds nothing by itself; the cart changes only once a quantity is confirmed.
  EXPECT_TRUE(cartState().items.empty());
}

TEST_F(QuickEntryViewTest, TypingAnItemsCodePreviewsItBeforeEnter) {
  addItem({.name = "Masala Tea", .code = "T12"});
  QuickEntryView* view = open();
  waitForListed(view);
  QTest::keyClicks(view->entryField(), "T12");
  EXPECT_EQ(view->shownPanel(), "found");
  EXPECT_EQ(view->foundHint(), "Press Enter to confirm and enter quantity");
  // T129 matches no code, but while typing that only brings back the list; the not-found panel is
  // kept for Enter.
  QTest::keyClicks(view->entryField(), "9");
  EXPECT_EQ(view->shownPanel(), "list");
  QTest::keyClick(view->entryField(), Qt::Key_Backspace);
  EXPECT_EQ(view->shownPanel(), "found");
  QTest::keyClick(view->entryField(), Qt::Key_Escape);
  EXPECT_EQ(view->shownPanel(), "list");
  EXPECT_EQ(view->entryField()->text(), "");
}

// While a quantity waits, the next item's barcode comes in as a burst: it is that item, never a number.
TEST_F(QuickEntryViewTest, AScanWhileAQuantityWaitsIsTheNextItemAndAQuantityNoCounterSellsIsRefused) {
  const Item rice = addItem({.name = "Rice", .code = "R1", .price = 60});
  const Item soap = addItem({.name = "Soap", .code = "8901003000001", .price = 35});
  QuickEntryView* view = open();
  waitForListed(view);
  typeAndEnter(view, "R1");
  ASSERT_EVENTUALLY(view->step() == Step::waitingForQty);
  // Puts a pause between the two codes, so the second is not dropped as a double scan of the
  // first.
  clock->advance(std::chrono::seconds(1));
  typeAndEnter(view, "8901003000001");  // the scanner's keys, no pause between them
  // The step alone proves nothing here, since it is waitingForQty before and after the scan. The
  // change of pending item from rice to soap shows that the burst was taken as a code, and the
  // rice goes into the cart with quantity 1.
  ASSERT_EVENTUALLY(view->step() == Step::waitingForQty && view->pendingItem() && view->pendingItem()->id == soap.id);
  ASSERT_EQ(cartState().items.size(), 1u);
  EXPECT_EQ(cartState().items[0].item.id, rice.id);
  EXPECT_EQ(cartState().items[0].quantity, 1);

  clock->advance(std::chrono::seconds(1));
  // The 150 ms between keys marks this as hand typing, so 150000 is read as a quantity. It exceeds
  // the limit of 100000, and the refusal leaves soap pending and the cart as it was.
  for (const QChar key : QStringLiteral("150000")) {  // typed by hand
    clock->advance(std::chrono::milliseconds(150));
    QTest::keyClick(view->entryField(), key.toLatin1());
  }
  clock->advance(std::chrono::milliseconds(150));
  QTest::keyClick(view->entryField(), Qt::Key_Return);
  EXPECT_EQ(view->feedbackText(), "✗ At most 100000 nos on one line");
  EXPECT_EQ(view->step(), Step::waitingForQty);
  EXPECT_EQ(view->pendingItem()->id, soap.id);
  EXPECT_EQ(cartState().items.size(), 1u);
}

TEST_F(QuickEntryViewTest, TheQuantityStepAddsThroughTheControllerOrSaysWhyNot) {
  const Item rice = addItem({.name = "Rice", .code = "R1", .price = 60, .sellUnit = "KGS"});
  QuickEntryView* view = open();
  waitForListed(view);
  // The quantities pile up on one cart line: an empty Enter counts as 1, then 2 makes 3, and 0,5
  // with a decimal comma makes 3.5. A case without a cart value is a refusal.
  const struct {
    const char* typed;
    const char* feedback;
    std::optional<double> inCart;
  } cases[] = {
      {"", "✓ Rice × 1.0 added", 1.0},
      {"2", "✓ Rice × 2.0 added", 3.0},
      {"0,5", "✓ Rice × 0.5 added", 3.5},
      {"0", "✗ Invalid quantity: \"0\"", std::nullopt},
      {"..", "✗ Invalid quantity: \"..\"", std::nullopt},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.typed);
    // After a refused quantity the item is still pending, so the code is typed again only when the
    // previous case was accepted. Typing R1 in the quantity step would not start a new item
    // cleanly.
    if (view->step() == Step::waitingForCode) typeAndEnter(view, "R1");
    ASSERT_EVENTUALLY(view->step() == Step::waitingForQty);
    clock->advance(std::chrono::seconds(1));  // past the double-scan guard
    typeAndEnter(view, test.typed);
    EXPECT_EQ(view->feedbackText(), test.feedback);
    EXPECT_EQ(view->entryField()->text(), "");
    if (test.inCart) {
      EXPECT_TRUE(view->feedbackSuccess());
      EXPECT_EQ(view->step(), Step::waitingForCode);
      ASSERT_EVENTUALLY(!cartState().items.empty() && cartState().items.front().quantity == *test.inCart);
      EXPECT_EQ(cartState().items.front().item.id, rice.id);
    } else {
      EXPECT_FALSE(view->feedbackSuccess());
      EXPECT_EQ(view->step(), Step::waitingForQty);
      EXPECT_EQ(view->pendingItem()->id, rice.id);
    }
  }
  EXPECT_EQ(cartState().items.size(), 1U);
}

TEST_F(QuickEntryViewTest, AScannedBarcodeNotInTheCatalogueGoesToTheOnlineLookUp) {
  addItem({.name = "Tea"});
  server.respond("GET", "/api/v2/product/8901719110016.json", {.body = kProductBody});
  QuickEntryView* view = open(confirmProduct);
  waitForListed(view);
  typeAndEnter(view, "8901719110016");
  ASSERT_EVENTUALLY(view->step() == Step::waitingForQty);
  EXPECT_EQ(view->pendingItem()->name, "Parle-G 250 g");
  // The item takes its name from the prompt's result but its code from the scanned text, so the
  // next scan can find it in the catalogue.
  EXPECT_EQ(view->pendingItem()->code, "8901719110016");
  EXPECT_EQ(server.requests().size(), 1U);
}

TEST_F(QuickEntryViewTest, ABarcodeUnknownOnlineIsNotFoundAndACancelledImportJustEmptiesTheField) {
  addItem({.name = "Tea"});
  server.respond("GET", "/api/v2/product/8901719110016.json", {.body = kProductBody});
  server.respond("GET", "/api/v2/product/4006381333931.json", {.body = R"({"status":0})"});
  QuickEntryView* view = open(cancelProduct);
  waitForListed(view);
  typeAndEnter(view, "4006381333931");
  ASSERT_EVENTUALLY(view->notFoundCode() == QStringLiteral("4006381333931"));

  QTest::mouseClick(view->tryAnotherCodeButton(), Qt::LeftButton);
  EXPECT_EQ(view->shownPanel(), "list");
  typeAndEnter(view, "8901719110016");
  // The request count matters as much as the empty field: it shows that the second code really was
  // looked up, one request for each code. settle() then gives a late message or item the chance to
  // appear before the checks.
  ASSERT_EVENTUALLY(server.requests().size() == 2U && view->entryField()->text().isEmpty());
  settle();
  EXPECT_EQ(view->step(), Step::waitingForCode);
  EXPECT_EQ(view->notFoundCode(), std::nullopt);
  EXPECT_EQ(view->shownPanel(), "list");
}

TEST_F(QuickEntryViewTest, EmptyingTheCartEndsAPendingQuantityAndItsFeedback) {
  addItem({.name = "Tea", .code = "T"});
  const Item coffee = addItem({.name = "Coffee", .code = "C"});
  QuickEntryView* view = open();
  waitForListed(view);
  typeAndEnter(view, "T");
  ASSERT_EVENTUALLY(view->step() == Step::waitingForQty);
  // An empty quantity puts one Tea in the cart, so that there is something to clear while Coffee
  // waits.
  typeAndEnter(view, "");
  ASSERT_EVENTUALLY(cartState().items.size() == 1U);
  typeAndEnter(view, "C");
  ASSERT_EVENTUALLY(view->pendingItem() && view->pendingItem()->id == coffee.id);

  cart()->clearCart();
  // These checks do not poll: the view must have reacted by the time clearCart() returns. Coffee
  // never reached the cart, yet its pending quantity ends too.
  EXPECT_EQ(view->step(), Step::waitingForCode);
  EXPECT_EQ(view->pendingItem(), std::nullopt);
  EXPECT_EQ(view->feedbackText(), "");
}

TEST_F(QuickEntryViewTest, EachMessageClearsWhateverShowsWhenItsOwnThreeSecondsEnd) {
  addItem({.name = "Tea", .code = "T"});
  QuickEntryView* view = open();
  waitForListed(view);
  typeAndEnter(view, "T");
  ASSERT_EVENTUALLY(view->step() == Step::waitingForQty);
  typeAndEnter(view, "0");
  // The refusal of "0" appears at second 0 and the success message at second 2. At second 3 the
  // first message's time is up and it clears the text now showing, so the success message is seen
  // for one second only. A later message does not cancel the earlier timer.
  clock->advance(std::chrono::seconds(2));
  typeAndEnter(view, "");
  EXPECT_EQ(view->feedbackText(), "✓ Tea × 1.0 added");
  clock->advance(std::chrono::seconds(1));
  EXPECT_EQ(view->feedbackText(), "");
}

TEST_F(QuickEntryViewTest, AListedItemGoesThroughTheAddFlowAndLeavesAPendingQuantityAlone) {
  const Item tea = addItem({.name = "Tea", .code = "T"});
  const Item coffee = addItem({.name = "Coffee"});
  QuickEntryView* view = open();
  waitForListed(view);
  typeAndEnter(view, "T");
  ASSERT_EVENTUALLY(view->step() == Step::waitingForQty);
  // The filter leaves Coffee as the only match, so row 0 is Coffee whatever the order of the full
  // list.
  view->searchField()->setText("COF");
  view->tapListRow(0);
  ASSERT_EVENTUALLY(cartState().items.size() == 1U);
  EXPECT_EQ(cartState().items.front().item.id, coffee.id);
  ASSERT_EVENTUALLY(view->feedbackText() == "✓ Coffee added");
  EXPECT_EQ(view->step(), Step::waitingForQty);
  EXPECT_EQ(view->pendingItem()->id, tea.id);
}

TEST_F(QuickEntryViewTest, TheSearchFiltersTheLoadedCatalogueByNameOrCode) {
  QuickEntryView* view = open();
  // Waiting for the list would time out here, as the panel stays busy while the catalogue has no
  // items.
  settle();
  EXPECT_EQ(view->shownPanel(), "busy");  // an empty catalogue keeps the busy sign
  delete view;
  addItem({.name = "Masala Tea", .code = "MT-1"});
  addItem({.name = "Coffee", .code = "CF"});
  view = open();
  waitForListed(view);
  const struct {
    const char* query;
    const char* panel;
    int rows;
  } cases[] = {{"", "list", 2}, {"TEA", "list", 1}, {"mt-", "list", 1}, {"f", "list", 1}, {"Juice", "noMatch", 0}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.query);
    view->searchField()->setText(test.query);
    EXPECT_EQ(view->shownPanel(), test.panel);
    if (test.rows > 0) EXPECT_EQ(view->itemList()->model()->rowCount(), test.rows);
  }
}

}  // namespace
}  // namespace morvado::testing
