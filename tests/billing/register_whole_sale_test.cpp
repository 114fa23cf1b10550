/*
 * Plays one complete sale through the real register screen with synthetic key and mouse events,
 * then checks what reached the database and the print queue. Each step waits for the cart or a
 * dialog to reach its expected state before the next begins, because the screen reacts
 * asynchronously. The steps build on one another: the scanned milk and the weighed rice make the
 * total that the discount reduces, and that reduced total must appear on the saved bill and the
 * receipt.
 */
#include "billing/register_dialogs_fixture.h"
#include "features/billing/presentation/bill_discount_dialog.h"
#include "features/billing/presentation/billing_screen.h"
#include "features/billing/presentation/item_grid.h"
#include "features/billing/presentation/qty_entry_dialog.h"
#include "features/billing/presentation/register_dialogs.h"
#include "features/hardware/data/printer_service.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "support/money_values.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace morvado {
namespace {

class WholeSaleTest : public testing::RegisterDialogsTest {
 protected:
  template <class D>
  D* shownOver(QWidget& screen) {
    // Qt also lists hidden children here, so a dialog that has closed but still exists is skipped.
    // Null means none is on screen, which the test uses to wait for closing as well as for
    // opening.
    for (D* dialog : screen.findChildren<D*>()) {
      if (dialog->isVisible()) return dialog;
    }
    return nullptr;
  }
};

// A cashier's sale from the keys alone: scan, weigh, discount, F9, F9 again.
TEST_F(WholeSaleTest, AScannedWeighedDiscountedCartIsPaidOnceWithF9AndItsReceiptPrinted) {
  addItem(QStringLiteral("Milk"), 50, QStringLiteral("NOS"), QStringLiteral("8901234567890"));
  const Item rice = addItem(QStringLiteral("Rice"), 80, QStringLiteral("KGS"));
  // F9 settles in cash at once; receipts print as ESC/POS text.
  await(container->notifier(shopProfileProvider)
            ->saveProfile(
                container->read(shopProfileProvider).copyWith({.quickCheckoutMode = QuickCheckoutMode::directCash})));
  await(container->read(preferencesProvider)->setString(QStringLiteral("print_mode"), QStringLiteral("raw")));
  await(container->read(printerServiceProvider)->connectUsbPrinter("Counter"));
  container->notifier(printerStatusProvider)->connectUSB("Counter", "Counter");
  BillingScreen screen(*container, std::nullopt, [](const QString&) {});
  screen.resize(1200, 800);
  screen.show();
  // The native window handle exists only once the screen has been shown. Keys sent to it go
  // wherever the focus is, as a cashier's would.
  QWindow* window = screen.windowHandle();

  for (const QChar digit : QStringLiteral("8901234567890")) QTest::keyClick(window, digit.toLatin1());
  QTest::keyClick(window, Qt::Key_Return);
  ASSERT_EVENTUALLY_EQ(cartState().items.size(), 1u);
  EXPECT_EQ(cartState().items[0].item.name, QStringLiteral("Milk"));

  ItemGrid* grid = nullptr;
  for (QWidget* child : screen.findChildren<QWidget*>()) {
    if (auto* found = dynamic_cast<ItemGrid*>(child)) grid = found;
  }
  ASSERT_NE(grid, nullptr);
  ASSERT_EVENTUALLY_EQ(grid->shownItems().size(), 2u);
  // The order of the cards is not assumed: with exactly two shown, rice is in row 0 or else in row
  // 1.
  const int riceRow = grid->shownItems()[0].id == rice.id ? 0 : 1;
  QListView* cards = grid->cards();
  // visualRect answers in viewport coordinates, so the click has to go to the viewport and not to
  // the list itself.
  QTest::mouseClick(cards->viewport(), Qt::LeftButton, {},
                    cards->visualRect(cards->model()->index(riceRow, 0)).center());
  QtyEntryDialog* weight = nullptr;
  ASSERT_EVENTUALLY((weight = shownOver<QtyEntryDialog>(screen)) != nullptr);
  // The switch to grams comes before the number, so 250 reaches the cart as 0.25 of the kilogram
  // unit.
  for (QPushButton* toggle : weight->unitToggles()) {
    if (toggle->text() == QStringLiteral("g")) toggle->click();
  }
  weight->quantityField()->setText(QStringLiteral("250"));
  emit weight->quantityField()->returnPressed();
  ASSERT_EVENTUALLY_EQ(cartState().items.size(), 2u);
  EXPECT_DOUBLE_EQ(cartState().items[1].quantity, 0.25);

  showBillDiscountDialog(&screen, *container);
  BillDiscountDialog* discount = nullptr;
  ASSERT_EVENTUALLY((discount = shownOver<BillDiscountDialog>(screen)) != nullptr);
  discount->setPercentage(true);
  discount->field()->setText(QStringLiteral("10"));
  discount->apply();
  ASSERT_EVENTUALLY_EQ(cartState().total(), rs("63"));  // 50 + 0.25 kg at 80, less 10 %

  ASSERT_EVENTUALLY(shownOver<BillDiscountDialog>(screen) == nullptr);
  screen.activateWindow();  // the dialogs had the keyboard; the cashier is back on the register
  ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
  QTest::keyClick(window, Qt::Key_F9);
  QTest::keyClick(window, Qt::Key_F9);  // pressed again while the first saves
  ASSERT_EVENTUALLY(cartState().items.empty());
  // Leaves time for a second save to finish, so a bill written twice would show up in the count
  // below.
  settle();
  const std::vector<Bill> bills = await(db()->select(db()->bills()).get());
  ASSERT_EQ(bills.size(), 1u);
  EXPECT_DOUBLE_EQ(bills[0].totalAmount, 63);
  ASSERT_EVENTUALLY_EQ(queues->sent.size(), 1u);
  EXPECT_EQ(queues->sent[0].first, "Counter");
  EXPECT_TRUE(queues->sent[0].second.contains("63.00"));
}

}  // namespace
}  // namespace morvado
