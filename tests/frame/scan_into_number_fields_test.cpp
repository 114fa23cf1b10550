// A scanner's burst typed into the register's number fields, in the real
// window at scanner speed on the fake clock: a code is never taken as a price,
// a quantity, a weight, a discount or a stock level. The field keeps what it
// had, nothing is stored, and the cashier is told.
#include "core/database/app_database.h"
#include "core/database/generated/items_table.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/number_field_scan_guard.h"
#include "core/widgets/snack_bar.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/presentation/billing_routes.h"
#include "features/billing/presentation/cart_view.h"
#include "features/billing/presentation/qty_entry_dialog.h"
#include "features/inventory/presentation/stock_adjust_dialog.h"
#include "features/settings/data/loyalty_settings.h"
#include "core/widgets/settings_tiles.h"
#include "support/await_task.h"
#include "support/real_window.h"
#include "support/settle_events.h"
#include "support/visible_widgets.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::await;
using testing::RealWindow;
using testing::settle;

// Read as numbers, the two codes differ in kind: 13 digits are absurd as a price or count, but
// 40123 could pass for one, so a limit on length alone would not keep it out.
constexpr char kEan[] = "8901234567890";
constexpr char kShortCode[] = "40123";

// The parameter is the window's size. A test puts the focus into a number field, scans a code,
// lets events settle, and then checks that the scan's Enter closed nothing, that the field holds
// no code, and, where a value is kept, that the cart, the database or the setting is unchanged.
class ScanIntoNumberFields : public ::testing::TestWithParam<QSize> {
 protected:
  std::shared_ptr<AppDatabase> db() { return window.container().read(appDatabaseProvider); }
  const BillingState& cart() { return window.container().read(billingControllerProvider); }

  // Reads the row back from the database, so the check sees what was stored and not what a page
  // happens to show.
  double stockOf(const Item& item) {
    return await(db()->select(db()->items()).where(db()->items().id.equals(item.id)).getSingle()).stockQty;
  }

  // The register with one line of the item, its row on screen.
  bool registerWithLine(const Item& item, double quantity) {
    // The line goes in through the controller, without a scan, so the only burst the window gets
    // is the one under test.
    window.container().notifier(billingControllerProvider)->addItem(item, quantity);
    window.go(billingLocation());
    CartView* view = window.pageAs<CartView>();
    // Without a cart view the && gives false at once, with no wait.
    return view && testing::waitUntil([&] { return view->lineRows().size() == 1u; });
  }

  // Presses a control of the cart's line ("linePrice", "lineQuantity") as the cashier does.
  void pressOnLine(const char* control) {
    // A failed assertion here returns from this helper only, so callers check the field they get
    // from focusedField() next.
    CartView* view = window.pageAs<CartView>();
    ASSERT_TRUE(view && view->lineRows().size() == 1u);
    auto* button = view->lineRows().front()->findChild<QAbstractButton*>(QString::fromLatin1(control));
    ASSERT_NE(button, nullptr) << control;
    QTest::mouseClick(button, Qt::LeftButton);
  }

  // The number field in front, with the focus in it.
  QLineEdit* focusedField() {
    // Focus in a line edit is not enough, because the page behind may have one focused while the
    // dialog is still opening. The wait therefore asks for an active modal window too.
    QLineEdit* field = nullptr;
    testing::waitUntil([&] {
      field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      return field && field->isVisible() && QApplication::activeModalWidget() != nullptr;
    });
    return field;
  }

  void expectToldAScanIsNoNumber() {
    // The message may come a little after the scan, and each pointer on the way to it can still be
    // null, so the whole chain is tested anew on each poll.
    ASSERT_EVENTUALLY(scaffoldMessengerKey() && scaffoldMessengerKey()->current() &&
                      scaffoldMessengerKey()->current()->message() == NumberFieldScanGuard::kRefusedMessage);
  }

  // gtest sets the parameter before it builds the fixture, so GetParam() works in this
  // initializer. kWithLoyalty may stand further down, because a member's initializer sees the
  // whole class.
  RealWindow window{GetParam(), kWithLoyalty};

  static constexpr char kWithLoyalty[] = R"({"business_type_v1": "retail", "onboarding_welcome_tour_completed": true,
                                           "loyalty_points_enabled": true})";
};

TEST_P(ScanIntoNumberFields, TheLinesPriceAndCountKeepTheirNumbers) {
  ASSERT_TRUE(window.ready());
  const Item soap = window.addItem(QStringLiteral("Soap"), 40, QStringLiteral("NOS"));
  ASSERT_TRUE(registerWithLine(soap, 2));

  // Escape ends both halves of a pass without a change, so the second code meets the same line of
  // 2 at 40 as the first.
  for (const char* code : {kEan, kShortCode}) {
    SCOPED_TRACE(code);
    pressOnLine("linePrice");
    // A QPointer turns null when the field is destroyed. Had the scan's Enter closed the dialog,
    // the check below would fail cleanly instead of reading a dead widget.
    const QPointer<QLineEdit> price = focusedField();
    ASSERT_NE(price, nullptr);
    // The dialog decides how it writes the price, so the text is remembered and compared with
    // itself. The cart's number is checked against 40 separately.
    const QString shown = price->text();
    window.scan(QString::fromLatin1(code));
    settle();
    ASSERT_TRUE(price && price->isVisible()) << "the scan's Enter closed Override Price";
    EXPECT_EQ(price->text(), shown);
    expectToldAScanIsNoNumber();
    window.typeKey(Qt::Key_Escape);
    ASSERT_EVENTUALLY(QApplication::activeModalWidget() == nullptr);
    EXPECT_DOUBLE_EQ(cart().items.at(0).item.price, 40);

    pressOnLine("lineQuantity");
    const QPointer<QLineEdit> quantity = focusedField();
    ASSERT_NE(quantity, nullptr);
    window.scan(QString::fromLatin1(code));
    settle();
    ASSERT_TRUE(quantity && quantity->isVisible()) << "the scan's Enter closed Set Quantity";
    EXPECT_EQ(quantity->text(), QStringLiteral("2"));
    window.typeKey(Qt::Key_Escape);
    ASSERT_EVENTUALLY(QApplication::activeModalWidget() == nullptr);
    EXPECT_DOUBLE_EQ(cart().items.at(0).quantity, 2);
  }

  // Typed by hand, the same field still takes a number.
  pressOnLine("lineQuantity");
  ASSERT_NE(focusedField(), nullptr);
  // Without this step a field that refused all input would pass the test. The count of 3, not 23,
  // also shows that the typed digit replaces the 2 already there.
  window.typeByHand(QStringLiteral("3"));
  ASSERT_EVENTUALLY(cart().items.at(0).quantity == 3);
}

TEST_P(ScanIntoNumberFields, AWeighedLinesWeightIsNeverACode) {
  ASSERT_TRUE(window.ready());
  const Item rice = window.addItem(QStringLiteral("Rice"), 535.49, QStringLiteral("KGS"));
  ASSERT_TRUE(registerWithLine(rice, 0.5));
  pressOnLine("lineQuantity");
  const QPointer<QLineEdit> weight = focusedField();
  ASSERT_NE(weight, nullptr);
  // The dialog is watched as well as its field, because its staying open is what shows that the
  // scan's Enter did not accept a weight.
  const QPointer<QtyEntryDialog> dialog = qobject_cast<QtyEntryDialog*>(weight->window());
  ASSERT_NE(dialog, nullptr);
  window.scan(QString::fromLatin1(kShortCode));
  settle();
  ASSERT_TRUE(dialog && dialog->isVisible()) << "the scan's Enter closed the weight dialog";
  EXPECT_FALSE(weight->text().contains(QString::fromLatin1(kShortCode)));
  // Enter again, as the cashier would after the message: no code is left in the field to be taken.
  window.typeKey(Qt::Key_Return);
  settle();
  // Had the code stayed in the field, the second Enter would have stored 40123 as the weight. The
  // check holds whether that Enter accepts 0.5 again or does nothing.
  EXPECT_DOUBLE_EQ(cart().items.at(0).quantity, 0.5);
}

TEST_P(ScanIntoNumberFields, TheBillDiscountStaysOff) {
  ASSERT_TRUE(window.ready());
  const Item soap = window.addItem(QStringLiteral("Soap"), 40, QStringLiteral("NOS"));
  ASSERT_TRUE(registerWithLine(soap, 1));
  CartView* view = window.pageAs<CartView>();
  QTest::mouseClick(view->findChild<QAbstractButton*>(QStringLiteral("discountRow")), Qt::LeftButton);
  const QPointer<QLineEdit> discount = focusedField();
  ASSERT_NE(discount, nullptr);
  window.scan(QString::fromLatin1(kShortCode));
  settle();
  ASSERT_TRUE(discount && discount->isVisible());
  EXPECT_FALSE(discount->text().contains(QString::fromLatin1(kShortCode)));
  expectToldAScanIsNoNumber();
  // One Soap at 40 comes to 40 rupees, so a discount taken from the scan would show as a lower
  // total.
  EXPECT_EQ(cart().total(), Money::fromRupees(40));
}

TEST_P(ScanIntoNumberFields, AStockAdjustmentStoresNoCodeAsItsQuantity) {
  ASSERT_TRUE(window.ready());
  const Item soap = window.addItem(QStringLiteral("Soap"), 40, QStringLiteral("NOS"));
  window.push(QStringLiteral("/stock"));
  QListView* cards = nullptr;
  QModelIndex soapCard;
  // The lambda looks up the list and the item afresh on each poll, and leaves both in the outer
  // variables once found. The match is exact and stops at one hit, so an item whose name merely
  // contains "Soap" is not taken.
  ASSERT_EVENTUALLY([&] {
    cards = window.page()->findChild<QListView*>(QStringLiteral("stockCards"));
    if (!cards || !cards->isVisible()) return false;
    const QModelIndexList found =
        cards->model()->match(cards->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Soap"), 1, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    soapCard = found.front();
    return true;
  }());
  // The card's own part, away from its history button, brought into the page's view first.
  const QPoint onCard(cards->visualRect(soapCard).left() + 40, cards->visualRect(soapCard).center().y());
  // Climbs to the nearest scroll area around the list, since the card may lie below the visible
  // part of the page, above all at a height of 600. ensureVisible() counts in the coordinates of
  // the page's content widget, hence the mapping.
  for (QWidget* up = cards->parentWidget(); up; up = up->parentWidget()) {
    if (auto* page = qobject_cast<QScrollArea*>(up)) {
      const QPoint inPage = cards->viewport()->mapTo(page->widget(), onCard);
      page->ensureVisible(inPage.x(), inPage.y());
      break;
    }
  }
  settle();
  // onCard is measured in the list's viewport, which moves along with the page, so the point still
  // lies on the card after scrolling.
  QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, onCard);
  QPointer<StockAdjustDialog> dialog;
  ASSERT_EVENTUALLY((dialog = testing::visibleDialog<StockAdjustDialog>()) != nullptr);
  // The scan is typed into whatever has the focus, so the quantity field is given it explicitly.
  dialog->quantityField()->setFocus();
  window.scan(QString::fromLatin1(kEan));
  settle();
  ASSERT_TRUE(dialog && dialog->isVisible()) << "the scan's Enter saved the adjustment";
  EXPECT_FALSE(dialog->quantityField()->text().contains(QString::fromLatin1(kEan)));
  expectToldAScanIsNoNumber();
  // 50 is the stock the item had from addItem(); a stored adjustment of any size would move it.
  EXPECT_DOUBLE_EQ(stockOf(soap), 50);
}

TEST_P(ScanIntoNumberFields, AReturnsQuantityIsNeverACode) {
  ASSERT_TRUE(window.ready());
  const Item soap = window.addItem(QStringLiteral("Soap"), 40, QStringLiteral("NOS"));
  // This local hides the fixture's cart() for the rest of the test.
  const std::shared_ptr<BillingController> cart = window.container().notifier(billingControllerProvider);
  cart->addItem(soap, 2);
  const std::optional<CheckoutResult> sold = await(cart->checkoutAndPrint(QStringLiteral("Cash")));
  // The returns page finds a sale by its bill number, so the test needs a finished sale that has
  // one.
  ASSERT_TRUE(sold && sold->bill.billNumber);
  window.push(QStringLiteral("/returns"));
  auto* billField = window.page()->findChild<QLineEdit*>(QStringLiteral("billNumber"));
  ASSERT_NE(billField, nullptr);
  billField->setFocus();
  window.typeByHand(QString::number(*sold->bill.billNumber));
  QPointer<QLineEdit> quantity;
  ASSERT_EVENTUALLY((quantity = window.page()->findChild<QLineEdit*>(QStringLiteral("returnQty_0"))) != nullptr &&
                    quantity->isVisible());
  // This field sits on the page and not in a dialog, so focusedField(), which waits for a modal
  // window, would not serve here.
  quantity->setFocus();
  window.scan(QString::fromLatin1(kEan));
  settle();
  ASSERT_TRUE(quantity);
  // The return starts at 0 of the 2 sold, and the scan must leave it there.
  EXPECT_EQ(quantity->text(), QStringLiteral("0"));
  expectToldAScanIsNoNumber();
}

TEST_P(ScanIntoNumberFields, ALoyaltyRateIsNeverACode) {
  ASSERT_TRUE(window.ready());
  window.go(QStringLiteral("/settings?category=billing"));
  LinkTile* earnRate = nullptr;
  // Tiles are searched again on each poll, and hidden ones are passed over so that the click lands
  // on a tile that can take it.
  ASSERT_EVENTUALLY([&] {
    for (LinkTile* tile : window.page()->findChildren<LinkTile*>()) {
      if (tile->isVisible() && testing::showsText(tile, QStringLiteral("Earn rate"))) earnRate = tile;
    }
    return earnRate != nullptr;
  }());
  // The rate is compared with its own earlier value, so the test does not depend on what the
  // default rate is.
  const double before = window.container().read(loyaltySpendPerPointProvider);
  QTest::mouseClick(earnRate, Qt::LeftButton);
  const QPointer<QLineEdit> rate = focusedField();
  ASSERT_NE(rate, nullptr);
  const QString shown = rate->text();
  window.scan(QString::fromLatin1(kShortCode));
  settle();
  ASSERT_TRUE(rate && rate->isVisible()) << "the scan's Enter saved the rate";
  EXPECT_EQ(rate->text(), shown);
  expectToldAScanIsNoNumber();
  window.typeKey(Qt::Key_Escape);
  ASSERT_EVENTUALLY(QApplication::activeModalWidget() == nullptr);
  // Read after Escape, so it covers both the scan and the closing of the dialog: neither may store
  // a rate.
  EXPECT_DOUBLE_EQ(window.container().read(loyaltySpendPerPointProvider), before);
}

// Six tests at two sizes make 12 cases. The last argument is the function gtest calls to name each
// case.
INSTANTIATE_TEST_SUITE_P(Screens, ScanIntoNumberFields, ::testing::Values(QSize(1366, 768), QSize(1024, 600)),
                         testing::windowSizeName);

}  // namespace
}  // namespace morvado
