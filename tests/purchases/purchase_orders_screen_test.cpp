// The purchase orders screen and the order card: a new order through the
// picker, item and line dialogs, editing and receiving it, and paying it.
#include "features/purchases/presentation/purchase_order_card.h"
#include "features/purchases/presentation/purchase_orders_screen.h"
#include "features/purchases/presentation/supplier_dialogs.h"
#include "features/purchases/presentation/supplier_picker.h"
#include "purchases/purchases_screen_fixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace morvado::testing {
namespace {

// The screen is a member of this class, so it is destroyed before anything the base fixture owns,
// including the container it was built with.
class PurchaseOrdersScreenTest : public PurchasesScreenTest {
 protected:
  // Opening is a separate step, so that a test can store suppliers, items and orders before the
  // screen first loads.
  void openScreen() {
    screen = std::make_unique<PurchaseOrdersScreen>(container);
    screen->resize(900, 800);
    screen->show();
  }
  // Waits for exactly one card and returns null if that never happens. The screen may replace its
  // cards after a change, so call this again instead of keeping an old pointer.
  PurchaseOrderCard* onlyCard() {
    waitUntil([this] { return screen->cards().size() == 1; });
    return screen->cards().size() == 1 ? screen->cards()[0] : nullptr;
  }
  // Picks the item whose row starts with `name` and types the line.
  void addLine(const QString& search, const QString& quantity, const QString& cost) {
    PoItemPickerDialog* picker = shown<PoItemPickerDialog>();
    // In a helper a failed ASSERT leaves only the helper; the calling test goes on and fails at
    // its next check.
    ASSERT_NE(picker, nullptr);
    QTest::keyClicks(picker->searchField(), search);
    // The search has to narrow the list to one row, since row 0 is then taken without a look at
    // its text.
    ASSERT_EVENTUALLY_EQ(picker->list()->count(), 1);
    // The signal is emitted directly, which spares the test from working out where the row is on
    // the screen.
    emit picker->list()->itemClicked(picker->list()->item(0));
    PoLineDialog* line = shown<PoLineDialog>();
    ASSERT_NE(line, nullptr);
    line->quantityField()->setText(quantity);
    line->costField()->setText(cost);
    QTest::mouseClick(line->saveButton(), Qt::LeftButton);
  }

  std::unique_ptr<PurchaseOrdersScreen> screen;
};

TEST_F(PurchaseOrdersScreenTest, NoOrdersShowTheLongTextUnderThreeZeroChips) {
  openScreen();
  ASSERT_EVENTUALLY(screen->emptyText().startsWith("No purchase orders yet."));
  // Drafts is the filter chosen at the start, which later explains why a received order drops out
  // of view.
  EXPECT_TRUE(screen->draftsChip()->isChecked());
  EXPECT_EQ(screen->draftsChip()->text(), "Drafts (0)");
  EXPECT_EQ(screen->receivedChip()->text(), "Received (0)");
  EXPECT_EQ(screen->allChip()->text(), "All (0)");
}

TEST_F(PurchaseOrdersScreenTest, NewOrderIsFilledEditedAndReceivedThroughTheCard) {
  const std::int64_t supplier = await(suppliers()->save({.name = QStringLiteral("Sharma Traders")}));
  // The starting stock of 4 matters at the end: receiving 4 kg more has to give 8.
  const std::int64_t rice = addItem(QStringLiteral("Basmati rice"), 4, QStringLiteral("KGS"), QStringLiteral("BR-5"));
  addItem(QStringLiteral("Salt"), 1);
  openScreen();
  QTest::mouseClick(screen->newOrderButton(), Qt::LeftButton);
  SupplierChoiceDialog* choice = shown<SupplierChoiceDialog>();
  ASSERT_NE(choice, nullptr);
  // Choosing the supplier leads straight to the item picker, so addLine can wait for it without
  // pressing another button.
  emit choice->list()->itemClicked(choice->list()->item(0));

  // The item is found by a fragment of its code; its line takes kilograms in fractions.
  addLine(QStringLiteral("br-"), QStringLiteral("2.5"), QStringLiteral("80"));
  PurchaseOrderCard* card = onlyCard();
  ASSERT_NE(card, nullptr);
  // The card can appear before its line does, so wait until the placeholder text is gone.
  ASSERT_EVENTUALLY(card->lineTexts()[0] != "No items yet");
  EXPECT_EQ(card->headText(), QStringLiteral("PO #%1 · Sharma Traders").arg(card->order().id));
  EXPECT_EQ(card->statusText(), "Draft");
  EXPECT_EQ(card->lineTexts()[0], "Basmati rice × 2.5 kg @ ₹80.00 | ₹200.00");
  EXPECT_EQ(screen->draftsChip()->text(), "Drafts (1)");

  // The same item again adds to its line at the new cost.
  QTest::mouseClick(card->addItemButton(), Qt::LeftButton);
  addLine(QStringLiteral("Basmati"), QStringLiteral("1.5"), QStringLiteral("82.25"));
  // Quantities add up, 2.5 + 1.5 = 4, and the new cost applies to all of it: 4 × 82.25 = 329.00,
  // not 200.00 plus the cost of the added part.
  ASSERT_EVENTUALLY(card->lineTexts()[0] == "Basmati rice × 4 kg @ ₹82.25 | ₹329.00");
  EXPECT_EQ(card->totalText(), "₹329.00");

  // A count unit takes whole numbers only; a mistyped cost is refused.
  QTest::mouseClick(card->addItemButton(), Qt::LeftButton);
  PoItemPickerDialog* picker = shown<PoItemPickerDialog>();
  ASSERT_NE(picker, nullptr);
  QTest::keyClicks(picker->searchField(), QStringLiteral("zzz"));
  ASSERT_EVENTUALLY_EQ(picker->emptyText(), "No matching items");
  // setText replaces the search, while more key clicks would be added after "zzz".
  picker->searchField()->setText(QStringLiteral("Salt"));
  ASSERT_EVENTUALLY_EQ(picker->list()->count(), 1);
  EXPECT_EQ(picker->list()->item(0)->text(), "Salt\nIn stock 1 nos");
  emit picker->list()->itemClicked(picker->list()->item(0));
  PoLineDialog* line = shown<PoLineDialog>();
  ASSERT_NE(line, nullptr);
  // A refused save leaves the dialog open, so the same dialog is corrected and tried again through
  // the next steps.
  line->quantityField()->setText(QStringLiteral("1.5"));
  QTest::mouseClick(line->saveButton(), Qt::LeftButton);
  EXPECT_TRUE(line->errorText().endsWith(" must be a whole number")) << line->errorText().toStdString();
  line->quantityField()->setText(QStringLiteral("0"));
  QTest::mouseClick(line->saveButton(), Qt::LeftButton);
  EXPECT_EQ(line->errorText(), "Enter a quantity");
  line->quantityField()->setText(QStringLiteral("10"));
  line->costField()->setText(QStringLiteral("1.2.3"));
  // Return in the cost field saves just as the button does, with the same checks.
  QTest::keyClick(line->costField(), Qt::Key_Return);
  EXPECT_EQ(line->errorText(), "Cost must be a number");
  // An empty cost is accepted and counts as 0, unlike the mistyped one before it.
  line->costField()->setText(QString());
  QTest::keyClick(line->costField(), Qt::Key_Return);
  ASSERT_EVENTUALLY_EQ(card->lineTexts().size(), 2);
  EXPECT_EQ(card->lineTexts()[1], "Salt × 10 nos @ ₹0.00 | ₹0.00");

  // Editing a line: Remove deletes it.
  QTest::mouseClick(card->lineEditButtons()[1], Qt::LeftButton);
  line = shown<PoLineDialog>();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->quantityField()->text(), "10");
  QTest::mouseClick(line->removeButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(card->lineTexts().size(), 1);

  // Invoice number and notes.
  QTest::mouseClick(card->detailsButton(), Qt::LeftButton);
  QDialog* details = shownNamed(QStringLiteral("poDetailsDialog"));
  ASSERT_NE(details, nullptr);
  // The spaces around the number are there to be trimmed: the card shows "INV-7" without them.
  details->findChild<QLineEdit*>(QStringLiteral("poInvoiceField"))->setText(QStringLiteral(" INV-7 "));
  press(details, QStringLiteral("Save"));
  // The card is looked up afresh on each try, and the null check covers moments when there is not
  // exactly one card.
  ASSERT_EVENTUALLY(onlyCard() && onlyCard()->factsText() ==
                                      "Created " + poDateText(onlyCard()->order().createdAt) + " · Invoice INV-7");
  card = onlyCard();

  // Receiving asks, stocks in and leaves only the payment.
  ASSERT_EVENTUALLY(card->receiveButton()->isEnabled());
  QTest::mouseClick(card->receiveButton(), Qt::LeftButton);
  QDialog* ask = shownNamed(QStringLiteral("receiveOrderDialog"));
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->windowTitle(), QStringLiteral("Receive PO #%1?").arg(card->order().id));
  press(ask, QStringLiteral("Receive"));
  ASSERT_EVENTUALLY_EQ(snackBarText(), "Purchase received — stock updated");
  // 4 in stock at the start plus the 4 kg received.
  EXPECT_DOUBLE_EQ(await(database()->select(database()->items()).where(database()->items().id.equals(rice)).getSingle())
                       .stockQty,
                   8);
  ASSERT_EVENTUALLY_EQ(screen->receivedChip()->text(), "Received (1)");
  // The Drafts filter is still on, so the received order has left the list and the short text
  // shows, not the long one for a shop without orders.
  EXPECT_EQ(screen->emptyText(), "Nothing here.");
  QTest::mouseClick(screen->receivedChip(), Qt::LeftButton);
  card = onlyCard();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->statusText(), "Received");
  // A received order has no receive button at all, whereas an empty draft has one that is
  // disabled.
  EXPECT_EQ(card->receiveButton(), nullptr);
  ASSERT_EVENTUALLY(card->lineTexts()[0].startsWith("Basmati rice"));
  EXPECT_TRUE(card->lineEditButtons().empty());

  QTest::mouseClick(card->payButton(), Qt::LeftButton);
  SupplierPaymentDialog* pay = shown<SupplierPaymentDialog>();
  ASSERT_NE(pay, nullptr);
  // The dialog opens with the order total and a note naming the order, so saving at once pays the
  // full 329.00.
  EXPECT_EQ(pay->amountField()->text(), "329.00");
  EXPECT_EQ(pay->noteField()->text(), QStringLiteral("PO #%1").arg(card->order().id));
  QTest::mouseClick(pay->saveButton(), Qt::LeftButton);
  // Wait for the dialog to close before reading the payment: getSingle needs the row to be there.
  ASSERT_EVENTUALLY(gone<SupplierPaymentDialog>());
  const SupplierPayment paid = await(database()->select(database()->supplierPayments()).getSingle());
  EXPECT_EQ(paid.supplierId, supplier);
  // The payment is tied to the order as well as to the supplier.
  EXPECT_EQ(paid.purchaseOrderId, card->order().id);
  EXPECT_EQ(paid.amount, 329);
}

TEST_F(PurchaseOrdersScreenTest, CancellingTheItemPickerLeavesAnEmptyDraftThatCannotBeReceived) {
  await(suppliers()->save({.name = QStringLiteral("Sharma Traders")}));
  openScreen();
  QTest::mouseClick(screen->newOrderButton(), Qt::LeftButton);
  SupplierChoiceDialog* choice = shown<SupplierChoiceDialog>();
  ASSERT_NE(choice, nullptr);
  emit choice->list()->itemClicked(choice->list()->item(0));
  PoItemPickerDialog* picker = shown<PoItemPickerDialog>();
  ASSERT_NE(picker, nullptr);
  // The draft outlives this cancel, so picking the supplier is enough to create an order.
  picker->reject();
  PurchaseOrderCard* card = onlyCard();
  ASSERT_NE(card, nullptr);
  // The placeholder is itself an entry of lineTexts, so an order without items still gives a list
  // of one.
  EXPECT_EQ(card->lineTexts(), QStringList{"No items yet"});
  EXPECT_FALSE(card->receiveButton()->isEnabled());

  // Deleting the draft asks first.
  QTest::mouseClick(card->deleteButton(), Qt::LeftButton);
  QDialog* ask = shownNamed(QStringLiteral("deleteOrderDialog"));
  ASSERT_NE(ask, nullptr);
  press(ask, QStringLiteral("Delete"));
  // With its only order gone the screen returns to the long text for a shop that has none.
  ASSERT_EVENTUALLY(screen->emptyText().startsWith("No purchase orders yet."));
}

TEST_F(PurchaseOrdersScreenTest, LineOfADeletedItemIsShownAsDeletedInNumbers) {
  const std::int64_t supplier = await(suppliers()->save({.name = QStringLiteral("Sharma Traders")}));
  // The item is counted in kilograms on purpose: once it is deleted its unit is gone too, and the
  // line falls back to "nos".
  const std::int64_t gone = addItem(QStringLiteral("Old soap"), 0, QStringLiteral("KGS"));
  const std::int64_t order = await(orders()->create(supplier));
  await(orders()->addLine(order, gone, 3, 20));
  // The item is deleted only after the order line refers to it. The line keeps its own quantity
  // and cost, so 3 × 20.00 still gives 60.00.
  await(database()->deleteWhere(database()->items(), database()->items().id.equals(gone)));
  openScreen();
  // The card is drawn again once the suppliers are known: ask for it each time.
  ASSERT_EVENTUALLY(onlyCard() && onlyCard()->supplier() &&
                    onlyCard()->lineTexts()[0] == "Deleted item × 3 nos @ ₹20.00 | ₹60.00");
}

}  // namespace
}  // namespace morvado::testing
