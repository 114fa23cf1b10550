/*
 * Follows a sale from a filled cart to a saved bill, along both ways to pay: quick pay, which
 * settles at one press, and the checkout page, which first takes the tendered amount, the customer
 * and the method. The tests look at the results where they end up: the bills table, the bytes sent
 * to the print queue, the cart and the messages on screen. A sale that goes through saves the bill
 * before it prints it or offers its PDF; one that is refused or cancelled must leave the cart
 * untouched. Dialogs hold quick pay open, so a test has to close them before it can read the
 * answer.
 */
#include "billing/register_dialogs_fixture.h"
#include "billing/qr_decoding.h"
#include "core/database/generated/bills_table.h"
#include "core/widgets/app_snack_bar.h"
#include "core/database/generated/customers_table.h"
#include "features/billing/data/billing_register_state.h"
#include "core/widgets/app_snack_bar.h"
#include "features/billing/presentation/billing_screen.h"
#include "features/billing/presentation/checkout_page.h"
#include "features/billing/presentation/customer_tagging_checkout_selector.h"
#include "features/billing/presentation/pay_actions_row.h"
#include "features/customers/data/customer_repository.h"
#include "features/billing/presentation/quick_pay.h"
#include "features/billing/presentation/register_dialogs.h"
#include "features/billing/presentation/upi_payment_dialog.h"
#include "features/hardware/data/printer_service.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "features/hardware/presentation/bill_pdf_options_sheet.h"
#include "features/settings/data/customer_module_settings.h"
#include "features/settings/data/loyalty_settings.h"
#include "features/settings/data/payment_methods_notifier.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "support/money_values.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace morvado::testing {
namespace {

class SettleBillTest : public RegisterDialogsTest {
 protected:
  // The profile has to be loaded first, because setProfile() copies the current one and changes
  // only the fields it is given.
  SettleBillTest() { await(container->notifier(shopProfileProvider)->loaded()); }

  // With the default price the total is 2 × 40 + 0.5 × 60 = 110, the figure the checkout page
  // tests pass in. Each call adds new items to the catalogue, so a second call does not reprice
  // the first tea.
  void fillCart(double teaPrice = 40) {
    const Item tea = addItem("Masala Tea", teaPrice);
    const Item rice = addItem("Rice", 60, "KGS");
    ASSERT_TRUE(cart()->replaceCartContents({{.item = tea, .quantity = 2}, {.item = rice, .quantity = 0.5}}, Money()));
  }
  // Raw ESC/POS text: the strict mode's roll PDF needs the PDF plugin, which the printing tests drive.
  void connectPrinter() {
    await(container->read(preferencesProvider)->setString(QStringLiteral("print_mode"), QStringLiteral("raw")));
    await(container->read(printerServiceProvider)->connectUsbPrinter("Counter"));
    container->notifier(printerStatusProvider)->connectUSB("Counter", "Counter");
  }
  void setProfile(ShopProfile::Changes changes) {
    await(container->notifier(shopProfileProvider)->saveProfile(container->read(shopProfileProvider).copyWith(changes)));
  }
  // Reads the table itself, so the tests count what was stored and not what the screen believes.
  std::vector<Bill> bills() { return await(db()->select(db()->bills()).get()); }
  // Starts quick pay; the answer lands in the returned holder.
  std::shared_ptr<std::optional<bool>> quickPay(QString method) {
    // Shared, because the coroutine may still be running when this method returns. The optional
    // stays empty until quick pay ends; after that it holds true for a saved bill and false for
    // none.
    auto answer = std::make_shared<std::optional<bool>>();
    // The lambda captures nothing and gets what it needs as parameters. Parameters are kept in the
    // coroutine's frame, whereas captures would live in this local closure, which is gone while
    // the coroutine is still suspended.
    auto run = [](QWidget* host, ProviderContainer* container, QString method,
                  std::shared_ptr<std::optional<bool>> answer) -> Task<void> {
      *answer = co_await performBillingQuickPay(host, *container, method);
    };
    spawn(run(host.get(), container.get(), std::move(method), answer));
    return answer;
  }
};

TEST_F(SettleBillTest, QuickPaySavesOneBillPrintsItAndClearsTheCartHoweverOftenItIsPressed) {
  fillCart();
  connectPrinter();
  const auto first = quickPay("Cash");
  const auto second = quickPay("Cash");  // F9 again while the first saves
  // Both presses must answer before the bills are counted, or a second bill could still be on its
  // way.
  ASSERT_EVENTUALLY(first->has_value() && second->has_value());
  EXPECT_TRUE(**first);
  // The second press is turned away with false; it neither waits for the first nor repeats its
  // answer.
  EXPECT_FALSE(**second);
  ASSERT_EQ(bills().size(), 1u);
  EXPECT_EQ(bills()[0].paymentMode, "Cash");
  EXPECT_DOUBLE_EQ(bills()[0].totalAmount, 110);
  EXPECT_TRUE(cartState().items.empty());
  ASSERT_EVENTUALLY_EQ(queues->sent.size(), 1u);
  EXPECT_EQ(queues->sent[0].first, "Counter");
  // The receipt as the printer takes it: a reset, the bill's total, the cut.
  const QByteArray& receipt = queues->sent[0].second;
  EXPECT_TRUE(receipt.startsWith("\x1b@"));
  EXPECT_TRUE(receipt.contains("110.00"));
  EXPECT_TRUE(receipt.contains("\x1dV"));
  EXPECT_EQ(container->read(printCountProvider), 1);
}

// An item deleted while it sat in the cart: the cashier reads why, and the cart stays to mend.
TEST_F(SettleBillTest, QuickPaySaysWhyACheckoutWasRefusedAndKeepsTheCart) {
  SnackBarMessenger::install(host.get(), clock);
  fillCart();
  // Deletes the row behind the cart's back, so the cart still holds the Rice line and the refusal
  // can only come from the checkout itself.
  await(db()->customStatement(QStringLiteral("DELETE FROM items WHERE name = 'Rice'")));
  const auto paid = quickPay("Cash");
  ASSERT_EVENTUALLY(paid->has_value());
  EXPECT_FALSE(**paid);
  // No message may exist yet while the test polls, so a missing messenger or message gives an
  // empty text instead of a null access.
  const auto shown = [] {
    return scaffoldMessengerKey() && scaffoldMessengerKey()->current() ? scaffoldMessengerKey()->current()->message()
                                                                       : QString();
  };
  ASSERT_EVENTUALLY_EQ(shown(), QStringLiteral("Rice is no longer in the catalogue"));
  EXPECT_TRUE(bills().empty());
  EXPECT_EQ(cartState().items.size(), 2u);
}

TEST_F(SettleBillTest, WithNoPrinterTheBillIsSavedAndItsPdfOffered) {
  fillCart();
  const auto paid = quickPay("card");
  QDialog* offer = nullptr;
  ASSERT_EVENTUALLY((offer = host->findChild<BillPdfOptionsSheet*>()) != nullptr);
  EXPECT_EQ(offer->findChild<QLabel*>("billPdfReason")->text(), "No printer connected — the bill is saved.");
  // The bill is already stored while the sheet is open, so dismissing the offer cannot lose the
  // sale. The method was passed as "card" and is saved as "Card".
  ASSERT_EQ(bills().size(), 1u);
  EXPECT_EQ(bills()[0].paymentMode, "Card");
  // Quick pay waits for the sheet, so its answer arrives only after this.
  offer->reject();
  ASSERT_EVENTUALLY(paid->has_value());
  EXPECT_TRUE(queues->sent.empty());
}

// The next bill's offer is the sheet of the last one, shown again for the new bill: building it costs more than
// the rest of a pay press.
TEST_F(SettleBillTest, TheNextBillIsOfferedOnTheSameSheetShowingThatBill) {
  // A dismissed sheet stays among the host's children, hidden. Looking for a child of the type
  // alone would find it at once, before the next bill has been offered.
  const auto visibleSheet = [this]() -> BillPdfOptionsSheet* {
    for (BillPdfOptionsSheet* sheet : host->findChildren<BillPdfOptionsSheet*>()) {
      if (sheet->isVisible()) return sheet;
    }
    return nullptr;
  };
  fillCart();
  const auto first = quickPay("card");
  // A QPointer turns null if the sheet is deleted, so the later comparison cannot succeed on a new
  // sheet that happens to reuse the old address.
  QPointer<BillPdfOptionsSheet> offer;
  ASSERT_EVENTUALLY((offer = visibleSheet()) != nullptr);
  EXPECT_TRUE(offer->findChild<QLabel*>("billPdfTitle")->text().startsWith("Bill #1 ")) << offer->findChild<QLabel*>("billPdfTitle")->text().toStdString();
  offer->reject();
  ASSERT_EVENTUALLY(first->has_value());

  // The new total is 2 × 50 + 0.5 × 60 = 130, different from the first bill's 110, so a title left
  // over from that bill would be noticed.
  fillCart(50);
  const auto second = quickPay("card");
  BillPdfOptionsSheet* next = nullptr;
  ASSERT_EVENTUALLY((next = visibleSheet()) != nullptr);
  EXPECT_EQ(next, offer.data());
  EXPECT_EQ(host->findChildren<BillPdfOptionsSheet*>().size(), 1);
  const QString title = next->findChild<QLabel*>("billPdfTitle")->text();
  EXPECT_TRUE(title.startsWith("Bill #2 ") && title.contains("130.00")) << title.toStdString();
  EXPECT_EQ(next->findChild<QLabel*>("billPdfReason")->text(), "No printer connected — the bill is saved.");
  EXPECT_TRUE(next->findChild<QLabel*>("billPdfReason")->isVisible());
  // A reused sheet has to come back with no choice made, or an old choice would be taken as the
  // answer for this bill.
  EXPECT_EQ(next->chosen(), std::nullopt);
  next->reject();
  ASSERT_EVENTUALLY(second->has_value());
  ASSERT_EQ(bills().size(), 2u);
}

TEST_F(SettleBillTest, AnUnconfirmedUpiPaymentSavesNothing) {
  setProfile({.upiId = QStringLiteral("corner@okbank")});
  fillCart();
  const auto paid = quickPay("upi");
  UpiPaymentDialog* dialog = nullptr;
  ASSERT_EVENTUALLY((dialog = shownDialog<UpiPaymentDialog>()) != nullptr);
  // Cancelling means that the money was not seen to arrive, so no bill is written and both lines
  // stay. The second half of the test pays for that same cart.
  dialog->cancelButton()->click();
  ASSERT_EVENTUALLY(paid->has_value());
  EXPECT_FALSE(**paid);
  EXPECT_TRUE(bills().empty());
  EXPECT_EQ(cartState().items.size(), 2u);

  setProfile({.upiId = QStringLiteral("not-an-id")});
  const auto direct = quickPay("UPI");  // no usable id: no dialog, saved as UPI
  // With no printer connected the PDF sheet holds the answer back, so the appearance of the sheet
  // is enough to end the wait. The bill is stored by then.
  ASSERT_EVENTUALLY(direct->has_value() || host->findChild<BillPdfOptionsSheet*>());
  ASSERT_EQ(bills().size(), 1u);
  EXPECT_EQ(bills()[0].paymentMode, "UPI");
}

TEST_F(SettleBillTest, TheLoyaltyOfferTakesPointsOffOnlyWhenRedeemed) {
  await(container->notifier(loyaltyEnabledProvider)->set(true));
  CustomersCompanion row;
  row.name = QStringLiteral("Asha");
  row.phone = QStringLiteral("9876543210");
  row.loyaltyPoints = 250;
  const std::int64_t id = await(db()->insert(db()->customers(), std::move(row)));
  const Customer asha = await(db()->select(db()->customers()).where(db()->customers().id.equals(id)).getSingle());
  fillCart(60.2);  // 2 × 60.20 + 0.5 kg × 60 = 150.40
  container->notifier(selectedBillingCustomerProvider)->set(asha);

  const auto paid = quickPay("Cash");
  QDialog* offer = nullptr;
  ASSERT_EVENTUALLY((offer = host->findChild<QDialog*>("pointsOffer")) != nullptr);
  // The offer is capped by the bill and not by the balance: of 250 points only 150 are offered,
  // one for each whole rupee of 150.40. The 40 paise stay to be paid.
  EXPECT_EQ(offer->findChild<QLabel*>("offerText")->text(), "Asha has 250 points.\nRedeem 150 points for ₹150.00 off?");
  // Declining still completes the sale, at the full 150.40.
  offer->findChild<QPushButton*>("notNow")->click();
  ASSERT_EVENTUALLY(host->findChild<BillPdfOptionsSheet*>() != nullptr);
  ASSERT_EQ(bills().size(), 1u);
  EXPECT_DOUBLE_EQ(bills()[0].totalAmount, 150.4);
  host->findChild<BillPdfOptionsSheet*>()->reject();
  ASSERT_EVENTUALLY(paid->has_value());
}

// The text always stays an amount that can be read. A digit replaces a lone 0, deleting the last
// digit brings the 0 back, a second point is ignored, and so is a third decimal: 5.25 followed by
// 1 remains 5.25.
TEST(CheckoutKeypad, KeysBuildTheTenderedText) {
  const struct {
    const char* before;
    const char* key;
    const char* after;
  } cases[] = {
      {"0", "1", "1"}, {"1", "0", "10"}, {"10", "0", "100"}, {"100", "⌫", "10"}, {"1", "⌫", "0"},
      {"0", ".", "0."}, {"5.", ".", "5."}, {"5.25", "1", "5.25"}, {"5.2", "5", "5.25"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.before) + " + " + test.key);
    EXPECT_EQ(tenderedAfterKey(test.before, test.key), test.after);
  }
}

TEST_F(SettleBillTest, TheCheckoutPageTendersCashAndFollowsTheMethod) {
  fillCart();  // total 110
  // GPay is asked for but was never added to the payment methods here, so the page starts on Cash.
  CheckoutPage page(*container, rs("110"), QStringLiteral("GPay"), host.get());
  page.show();
  EXPECT_EQ(page.selectedPaymentMethod(), "Cash");
  EXPECT_EQ(page.tenderedText(), "0");
  for (const char* key : {"1", "0", "0"}) page.pressKey(key);
  EXPECT_EQ(page.tenderedText(), "100");
  // 100 is less than the 110 due, so there is no change to show.
  EXPECT_EQ(page.changeBadgeText(), "");
  page.pressChip("Exact");
  EXPECT_EQ(page.selectedChips(), QStringList{"Exact"});
  // A chip sets the amount and does not add to it: after Exact, 20 gives 20. Its selection
  // replaces that of the earlier chip.
  page.pressChip("20");
  EXPECT_EQ(page.tenderedText(), "20");
  EXPECT_EQ(page.selectedChips(), QStringList{"20"});

  page.selectPaymentMethod("Card");
  EXPECT_EQ(page.tenderedText(), "110.00");
  // The page was built with 110 but follows the cart from then on, so a discount of 10 brings the
  // card charge to 100.00.
  cart()->setDiscount(rs("10"));
  EXPECT_EQ(page.tenderedText(), "100.00");  // a card charge follows the total
  // Switching back to cash starts again from 0, since the amount filled in for the card is not
  // money handed over. Removing the discount must not touch it either.
  page.selectPaymentMethod("Cash");
  EXPECT_EQ(page.tenderedText(), "0");
  cart()->setDiscount(Money());
  EXPECT_EQ(page.tenderedText(), "0");
  EXPECT_EQ(page.titleText(), "Checkout · Cash · ₹110.00");
}

// The page is a window of its own in front of the register: what it says is shown on it, for 4 seconds.
TEST_F(SettleBillTest, F12OpensThePageOnThePayRowsMethodWithIconsAndItsMessagesShowOnThePage) {
  SnackBarMessenger::install(host.get(), clock);
  await(container->notifier(paymentMethodsProvider)->addMethod(QStringLiteral("GPay")));
  fillCart();
  auto* screen = new BillingScreen(*container, std::nullopt, [](const QString&) {}, host.get());
  screen->resize(1200, 700);
  screen->show();
  BillingPayActionsRow* row = nullptr;
  ASSERT_EVENTUALLY((row = dynamic_cast<BillingPayActionsRow*>(screen->findChild<QWidget*>(QStringLiteral("payActionsRow")))) != nullptr && row->isVisible());
  QComboBox* methods = row->methods();
  // The loop below presses Down until GPay is current and has no other end, so the method has to
  // be in the list before it starts.
  ASSERT_EVENTUALLY(methods->findText(QStringLiteral("GPay")) >= 0);
  methods->setFocus();
  while (methods->currentText() != QStringLiteral("GPay")) QTest::keyClick(methods, Qt::Key_Down);
  // The choice made in the pay row is shared through this provider, so it has to be there before
  // F12 opens the page.
  ASSERT_EQ(container->read(billingQuickPayMethodProvider), QStringLiteral("GPay"));

  QTest::keyClick(screen, Qt::Key_F12);
  QWidget* window = nullptr;
  ASSERT_EVENTUALLY((window = host->findChild<QWidget*>(QStringLiteral("checkoutPageWindow"))) != nullptr &&
                    window->isVisible());
  auto* page = window->findChild<CheckoutPage*>();
  EXPECT_EQ(page->selectedPaymentMethod(), QStringLiteral("GPay"));
  // The buttons are looked up by object name, method_ followed by the method's own text, so a
  // renamed method or prefix fails here first.
  for (const QString& method : page->paymentMethods()) {
    auto* option = page->findChild<QPushButton*>(QStringLiteral("method_") + method);
    ASSERT_NE(option, nullptr) << method.toStdString();
    EXPECT_FALSE(option->icon().isNull()) << method.toStdString();
    EXPECT_EQ(option->toolTip(), method);
  }

  QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("method_Cash")), Qt::LeftButton);
  // Tenders 5 against a total of 110, which makes completing the sale fail with a message.
  QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("key_5")), Qt::LeftButton);
  QTest::mouseClick(page->completeButton(), Qt::LeftButton);
  SnackBar* message = nullptr;
  ASSERT_EVENTUALLY((message = window->findChild<SnackBar*>()) != nullptr && message->isVisible());
  EXPECT_EQ(message->message(), QStringLiteral("Amount tendered is less than total amount!"));
  EXPECT_EQ(message->window(), window) << "drawn on the page, not on the register under it";
  // Stops at 3.9 seconds, just before the end; the next 200 ms reach 4.1 and pass it.
  clock->advance(std::chrono::milliseconds(3900));
  EXPECT_TRUE(message->isVisible());
  clock->advance(std::chrono::milliseconds(200));
  // Either outcome counts as gone, a deleted message or one that is only hidden.
  ASSERT_EVENTUALLY(window->findChild<SnackBar*>() == nullptr || !window->findChild<SnackBar*>()->isVisible());
  EXPECT_TRUE(bills().empty());
  delete screen;
}

TEST_F(SettleBillTest, TheCheckoutPageRefusesShortCashAndSavesOneBill) {
  fillCart();
  connectPrinter();
  CheckoutPage page(*container, rs("110"), std::nullopt, host.get());
  bool saved = false;
  page.onClosed = [&saved](bool bill) { saved = bill; };
  page.show();
  // 109.99 is the largest two-decimal amount below 110, so a comparison that rounds to whole
  // rupees would let it through.
  for (const char* key : {"1", "0", "9", ".", "9", "9"}) page.pressKey(key);
  page.completeTransaction();
  settle();
  EXPECT_TRUE(bills().empty());
  // Without Clear, the next digits would be refused, because 109.99 already has its two decimals.
  page.pressChip("Clear");
  for (const char* key : {"1", "1", "0"}) page.pressKey(key);
  EXPECT_EQ(page.tenderedText(), "110");
  page.completeTransaction();
  // The second call comes before the first has finished and must not save or print again.
  page.completeTransaction();
  ASSERT_EVENTUALLY(saved);
  EXPECT_EQ(bills().size(), 1u);
  ASSERT_EVENTUALLY_EQ(queues->sent.size(), 1u);
}

// The page says the writer's own sentence (an item deleted while it sat in the cart), never "Checkout failed".
TEST_F(SettleBillTest, TheCheckoutPageSaysWhyACheckoutWasRefusedAndStaysOpenOnTheCart) {
  SnackBarMessenger::install(host.get(), clock);
  fillCart();
  await(db()->customStatement(QStringLiteral("DELETE FROM items WHERE name = 'Rice'")));
  CheckoutPage page(*container, rs("110"), std::nullopt, host.get());
  bool closed = false;
  // Sets the flag whatever the argument, since after a refusal the page must not close at all,
  // with or without a bill.
  page.onClosed = [&closed](bool) { closed = true; };
  page.show();
  // Tenders the full total, so the refusal cannot be the one for short cash.
  page.pressChip("Exact");
  page.completeTransaction();
  const auto shown = [] {
    return scaffoldMessengerKey() && scaffoldMessengerKey()->current() ? scaffoldMessengerKey()->current()->message()
                                                                       : QString();
  };
  ASSERT_EVENTUALLY_EQ(shown(), QStringLiteral("Rice is no longer in the catalogue"));
  EXPECT_TRUE(bills().empty());
  EXPECT_EQ(cartState().items.size(), 2u);
  EXPECT_FALSE(closed);
}

TEST_F(SettleBillTest, TheCheckoutPagesContactFillsTheBillInfoAndTheBillTakesTheCustomer) {
  const std::int64_t ravi =
      await(container->read(customerRepositoryProvider)->create({.name = "Ravi", .phone = "98450 12345"}));
  fillCart();
  connectPrinter();
  CheckoutPage page(*container, rs("110"), std::nullopt, host.get());
  bool saved = false;
  page.onClosed = [&saved](bool bill) { saved = bill; };
  page.show();
  ASSERT_TRUE(page.customerSelector()->isVisibleTo(&page));
  // The list loads after the page is shown. Its two entries are an empty choice at 0 and Ravi at
  // 1.
  ASSERT_EVENTUALLY(!page.customerSelector()->loading() && page.customerSelector()->dropDown()->count() == 2);
  page.customerSelector()->choose(1);
  EXPECT_EQ(page.nameField()->text(), "Ravi");
  EXPECT_EQ(page.phoneField()->text(), "98450 12345");
  // Choosing no customer empties the fields again, so Ravi's name cannot stay on a bill that is
  // not his.
  page.customerSelector()->choose(0);
  EXPECT_EQ(page.nameField()->text(), "");
  page.customerSelector()->choose(1);
  page.pressChip("Exact");
  page.completeTransaction();
  ASSERT_EVENTUALLY(saved);
  ASSERT_EQ(bills().size(), 1u);
  // The bill keeps the customer's id and not merely the typed name and phone.
  EXPECT_EQ(bills()[0].customerId, ravi);

  // Switching the customer module off hides the selector, but the name can still be entered by
  // hand.
  await(container->notifier(customerModuleEnabledProvider)->setEnabled(false));
  fillCart();
  CheckoutPage without(*container, rs("110"), std::nullopt, host.get());
  without.show();
  // isVisibleTo() asks whether the widget would show with its page, so the answer does not depend
  // on the page's own state on screen.
  EXPECT_FALSE(without.customerSelector()->isVisibleTo(&without));
  EXPECT_TRUE(without.nameField()->isVisibleTo(&without));
}

TEST_F(SettleBillTest, TheCheckoutPageStacksItsPanelsWhenNarrow) {
  fillCart();
  CheckoutPage page(*container, rs("110"), std::nullopt, host.get());
  page.show();
  const struct {
    int width;
    bool sideBySide;
    bool wideBar;
  } cases[] = {{1200, true, true}, {744, true, true}, {700, false, true}, {600, false, false}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.width);
    page.resize(test.width, 300);
    EXPECT_EQ(page.sideBySide(), test.sideBySide);
    EXPECT_EQ(page.wideBottomBar(), test.wideBar);
  }
  // A wide but very low page squeezes the keypad most. Pending layout events must run before its
  // height is read, and even then it keeps at least 120.
  page.resize(1200, 300);
  QApplication::processEvents();
  EXPECT_GE(page.keypadHeight(), 120);
}

TEST_F(SettleBillTest, TheUpiPanelShowsTheBillsQrOrSaysWhatIsMissing) {
  fillCart();
  // The second id has a digit in the part after the @, which is refused there, so it gets the
  // message for an invalid id and no link.
  const struct {
    const char* upiId;
    const char* message;
  } cases[] = {
      {"", "Add UPI ID in Shop Profile to show a payment QR"},
      {"corner@ok1bank", "UPI ID looks invalid (expected name@bank)"},
      {"corner@okbank", "Customer scans to pay ₹110.00 — amount is pre-filled."},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.upiId);
    setProfile({.shopName = QStringLiteral("Corner Shop"), .country = QStringLiteral("India"),
                .upiId = QString::fromUtf8(test.upiId)});
    CheckoutPage page(*container, rs("110"), QStringLiteral("UPI"), host.get());
    page.show();
    EXPECT_EQ(page.selectedPaymentMethod(), "UPI");
    EXPECT_EQ(page.upiMessage(), test.message);
    EXPECT_EQ(page.paymentMethods().count("UPI"), 1);  // offered in India whatever is configured
    // The link is present exactly when the message invites the customer to scan, so a page never
    // shows a code beside a complaint about the id.
    EXPECT_EQ(page.upiLink().isEmpty(), !QString::fromUtf8(test.message).startsWith("Customer"));
    if (!page.upiLink().isEmpty()) {
      EXPECT_EQ(page.upiLink(), upiLinkForShop(container->read(shopProfileProvider), rs("110")));
      // Decodes the drawn code as a camera would. A failed decoding gives an empty text, which
      // cannot equal the link, known here to be non-empty.
      EXPECT_EQ(decodedQr(page.upiQr()), page.upiLink());
    }
  }
  // Only the country changes; the valid id of the last case stays in the profile. The missing link
  // is thus due to the country alone, even though the page is asked for UPI.
  setProfile({.country = QStringLiteral("Germany")});
  CheckoutPage abroad(*container, rs("110"), QStringLiteral("UPI"), host.get());
  abroad.show();
  EXPECT_EQ(abroad.upiMessage(), "");
  EXPECT_TRUE(abroad.upiLink().isEmpty());
}

}  // namespace
}  // namespace morvado::testing
