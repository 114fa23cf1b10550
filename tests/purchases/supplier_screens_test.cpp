// The suppliers list, a supplier's page and the supplier dialogs, clicked and typed on.
#include "features/purchases/presentation/purchase_order_card.h"
#include "features/purchases/presentation/supplier_detail_screen.h"
#include "features/purchases/presentation/supplier_dialogs.h"
#include "features/purchases/presentation/supplier_picker.h"
#include "features/purchases/presentation/suppliers_screen.h"
#include "purchases/purchases_screen_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace morvado::testing {
namespace {

using SupplierScreensTest = PurchasesScreenTest;

TEST_F(SupplierScreensTest, ListSumsWhatIsOwedAndFiltersBySearchDueAndInactive) {
  const std::int64_t sharma = await(suppliers()->save({.name = QStringLiteral("Sharma Traders"),
                                                       .contactPerson = QStringLiteral("Ravi"),
                                                       .phone = QStringLiteral("98400 12345"),
                                                       .openingBalance = Money::fromPaise(50'000)}));
  const std::int64_t advance = await(suppliers()->save({.name = QStringLiteral("Aavin Dairy"),
                                                        .email = QStringLiteral("orders@aavin.example"),
                                                        .gstin = QStringLiteral("33ABCDE1234F1Z5")}));
  // With no opening balance and no orders, this payment takes the balance to 0 − 200 = −200
  // rupees, which the list shows as an advance.
  await(suppliers()->addPayment({.supplierId = advance,
                                 .amount = Money::fromPaise(20'000),
                                 .paymentMode = QStringLiteral("UPI"),
                                 .paidAt = clock->now()}));
  const std::int64_t old = await(suppliers()->save({.name = QStringLiteral("Metro Wholesale"),
                                                    .openingBalance = Money::fromPaise(10'000)}));
  await(orders()->create(old));
  await(suppliers()->setActive(old, false));
  await(orders()->create(sharma));

  SuppliersScreen screen(container);
  screen.resize(900, 700);
  screen.show();
  ASSERT_EVENTUALLY_EQ(screen.rowTexts().size(), 2);
  // The inactive supplier is not counted, but what it is owed and its open order are.
  EXPECT_EQ(screen.statValues(), QStringList({"2", "₹600.00", "2"}));
  // The ₹600.00 above is 500 for Sharma Traders + 100 for the inactive Metro Wholesale; the 200
  // advance is not taken off it. The two open orders are one from each of those two. In the row
  // text, contact and phone appear only for the supplier that has them.
  EXPECT_EQ(screen.rowTexts(), QStringList({"Aavin Dairy | 0 orders | ₹200.00 advance",
                                            "Sharma Traders | Ravi · 98400 12345 · 1 order · 1 open | ₹500.00 you owe"}));

  // The rows are read straight after the click, without waiting, so the filter has to take effect
  // at once. Metro Wholesale sorts between the other two and lands at index 1.
  QTest::mouseClick(screen.showInactiveChip(), Qt::LeftButton);
  ASSERT_EQ(screen.rowTexts().size(), 3);
  EXPECT_TRUE(screen.rowTexts()[1].startsWith("Metro Wholesale | 1 order · 1 open"));
  // The chips combine: with inactive suppliers still shown, Metro Wholesale (100 due) and Sharma
  // Traders (500 due) remain.
  QTest::mouseClick(screen.balanceDueChip(), Qt::LeftButton);
  EXPECT_EQ(screen.rowTexts().size(), 2);  // the advance is not due

  // A second click switches the due filter off again. Left on, it would hide Aavin Dairy, the
  // supplier the search is meant to find.
  QTest::mouseClick(screen.balanceDueChip(), Qt::LeftButton);
  QTest::keyClicks(screen.searchField(), QStringLiteral("1234f"));  // a GSTIN in lower case
  ASSERT_EQ(screen.rowTexts().size(), 1);
  EXPECT_TRUE(screen.rowTexts()[0].startsWith("Aavin Dairy"));
  // This replaces the earlier search text. It occurs in Aavin Dairy's e-mail address but not in
  // its name, so a match could only come from the e-mail.
  screen.searchField()->setText(QStringLiteral("aavin.example"));  // e-mail is not searched
  EXPECT_EQ(screen.emptyText(), "No suppliers match.");
}

TEST_F(SupplierScreensTest, EmptyListInvitesTheFirstSupplierAndTheFormChecksItsFields) {
  SuppliersScreen screen(container);
  screen.show();
  ASSERT_EVENTUALLY(screen.emptyText().startsWith("No suppliers yet."));

  QTest::mouseClick(screen.addButton(), Qt::LeftButton);
  SupplierEditDialog* form = shown<SupplierEditDialog>();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), "Add supplier");
  // A name of spaces alone counts as missing.
  QTest::keyClicks(form->nameField(), QStringLiteral("   "));
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  EXPECT_EQ(form->errorText(), "Enter the supplier name");

  form->nameField()->setText(QStringLiteral("Sharma Traders"));
  // Typed key by key, so each character goes through the field's own handling, which turns letters
  // into capitals as they arrive.
  QTest::keyClicks(form->gstinField(), QStringLiteral("33abcde1234f1z"));  // 14 characters
  EXPECT_EQ(form->gstinField()->text(), "33ABCDE1234F1Z");
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  EXPECT_EQ(form->errorText(), "GSTIN must be 15 characters");
  // The 5 is the fifteenth character and fits; the x after it is dropped.
  QTest::keyClicks(form->gstinField(), QStringLiteral("5x"));
  EXPECT_EQ(form->gstinField()->text(), "33ABCDE1234F1Z5");  // no more than 15

  // The letter and the hyphen are dropped as they are typed, while the plus sign, the space and
  // the digits stay.
  QTest::keyClicks(form->phoneField(), QStringLiteral("+91 98a40-0"));
  EXPECT_EQ(form->phoneField()->text(), "+91 98400");
  // An opening balance that is no number is refused, never stored as 0.
  QTest::keyClicks(form->openingBalanceField(), QStringLiteral("12.5.0"));
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  EXPECT_EQ(form->errorText(), "Opening balance must be a number");
  form->openingBalanceField()->setText(QStringLiteral("1250.5"));
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  // The dialog closes some time after the click, so its disappearance is polled for, and the
  // stored row is read only after that.
  ASSERT_EVENTUALLY(gone<SupplierEditDialog>());

  ASSERT_EVENTUALLY_EQ(screen.rowTexts().size(), 1);
  const Supplier stored = await(database()->select(database()->suppliers()).getSingle());
  EXPECT_EQ(stored.gstin, QStringLiteral("33ABCDE1234F1Z5"));
  EXPECT_EQ(stored.phone, QStringLiteral("+91 98400"));
  EXPECT_EQ(stored.openingBalance, 1250.5);
  // The e-mail field was never filled in, and it is stored as null and not as an empty string.
  EXPECT_EQ(stored.email, std::nullopt);
}

TEST_F(SupplierScreensTest, EnterInAFieldOfTheFormKeepsWhatWasTyped) {
  SuppliersScreen screen(container);
  screen.show();
  ASSERT_EVENTUALLY(screen.emptyText().startsWith("No suppliers yet."));
  QTest::mouseClick(screen.addButton(), Qt::LeftButton);
  SupplierEditDialog* form = shown<SupplierEditDialog>();
  ASSERT_NE(form, nullptr);
  QTest::keyClicks(form->nameField(), QStringLiteral("Sharma Traders"));

  // QDialog answers Return by clicking its default push button, and push buttons in a dialog can
  // take that role without being asked to. If Cancel held it, Enter in a field would close the
  // form and lose the typed name.
  QTest::keyClick(form->nameField(), Qt::Key_Return);

  EXPECT_TRUE(form->isVisible()) << "Enter pressed Cancel";
  EXPECT_EQ(form->nameField()->text(), "Sharma Traders");
}

TEST_F(SupplierScreensTest, PageShowsBalanceDetailsAndPaymentsAndFollowsChanges) {
  const std::int64_t id = await(suppliers()->save({.name = QStringLiteral("Sharma Traders"),
                                                   .phone = QStringLiteral("98400 12345"),
                                                   .gstin = QStringLiteral("33ABCDE1234F1Z5"),
                                                   .openingBalance = Money::fromPaise(50'000)}));
  SupplierDetailScreen screen(container, id);
  screen.resize(900, 800);
  screen.show();
  ASSERT_EVENTUALLY_EQ(screen.titleText(), "Sharma Traders");
  EXPECT_EQ(screen.statValues(), QStringList({"₹0.00", "₹0.00", "₹500.00", "You owe"}));
  EXPECT_EQ(screen.openingBalanceText(), "Includes opening balance ₹500.00");
  EXPECT_EQ(screen.detailTexts(), QStringList({"98400 12345", "GSTIN 33ABCDE1234F1Z5"}));

  // Record payment proposes what is owed.
  QTest::mouseClick(screen.payButton(), Qt::LeftButton);
  SupplierPaymentDialog* pay = shown<SupplierPaymentDialog>();
  ASSERT_NE(pay, nullptr);
  EXPECT_EQ(pay->windowTitle(), "Pay Sharma Traders");
  EXPECT_EQ(pay->amountField()->text(), "500.00");
  EXPECT_EQ(pay->modeChoice()->currentText(), "Cash");
  // The proposed date is the fixture's fixed day, because the container's clock is replaced by the
  // fake one. The system date has no part in it.
  EXPECT_EQ(pay->dateButton()->text(), "20 Mar 2026");
  // An amount of 0 is refused and the dialog stays open, so the same pointer is used for the next
  // attempt.
  pay->amountField()->setText(QStringLiteral("0"));
  QTest::mouseClick(pay->saveButton(), Qt::LeftButton);
  EXPECT_EQ(pay->errorText(), "Enter an amount");
  // More than the 500 owed is accepted; the rest becomes an advance.
  pay->amountField()->setText(QStringLiteral("700"));
  QTest::keyClicks(pay->noteField(), QStringLiteral("  advance "));
  QTest::mouseClick(pay->saveButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(gone<SupplierPaymentDialog>());
  ASSERT_EVENTUALLY_EQ(snackBarText(), "Payment to Sharma Traders recorded");

  ASSERT_EVENTUALLY_EQ(screen.paymentTexts().size(), 1);
  EXPECT_EQ(screen.paymentTexts()[0], "₹700.00 | 20 Mar 2026 · Cash · advance");
  // 500 − 700 = −200. The page shows the amount without a sign and lets the label carry the
  // direction, so "You owe" turns into "Advance".
  EXPECT_EQ(screen.statValues(), QStringList({"₹0.00", "₹700.00", "₹200.00", "Advance"}));
  const SupplierPayment stored = await(database()->select(database()->supplierPayments()).getSingle());
  EXPECT_EQ(stored.staffName, std::nullopt);  // no PIN login
  // A payment recorded from the supplier's page is tied to no purchase order.
  EXPECT_EQ(stored.purchaseOrderId, std::nullopt);

  // Deleting it asks first and puts it back on the balance.
  QTest::mouseClick(screen.paymentDeleteButtons()[0], Qt::LeftButton);
  QDialog* ask = shownNamed(QStringLiteral("deletePaymentDialog"));
  ASSERT_NE(ask, nullptr);
  press(ask, QStringLiteral("Delete"));
  ASSERT_EVENTUALLY(screen.paymentTexts().isEmpty());
  // With the payment gone the balance is back from an advance of 200 to the opening 500.
  EXPECT_EQ(screen.statValues()[2], "₹500.00");

  // Deactivating names the way back.
  screen.activeAction()->trigger();
  ASSERT_EVENTUALLY_EQ(screen.activeAction()->text(), "Activate");
}

TEST_F(SupplierScreensTest, SupplierWithHistoryIsKeptAndAMissingOneIsNotFound) {
  const std::int64_t id = await(suppliers()->save({.name = QStringLiteral("Sharma Traders")}));
  // An order without any lines is already enough history to keep the supplier from being deleted.
  await(orders()->create(id));
  SupplierDetailScreen screen(container, id);
  screen.show();
  ASSERT_EVENTUALLY_EQ(screen.orderCards().size(), 1u);
  EXPECT_EQ(screen.orderCards()[0]->headText(), QStringLiteral("PO #%1").arg(screen.orderCards()[0]->order().id));
  screen.deleteAction()->trigger();
  QDialog* ask = shownNamed(QStringLiteral("deleteSupplierDialog"));
  ASSERT_NE(ask, nullptr);
  // The question comes first and the refusal after it: only once Delete is confirmed does the
  // message appear. The supplier is still stored and the page still shows it.
  press(ask, QStringLiteral("Delete"));
  ASSERT_EVENTUALLY_EQ(snackBarText(), "This supplier has orders or payments — deactivate instead to keep history.");
  EXPECT_TRUE(await(suppliers()->getById(id)).has_value());
  EXPECT_EQ(screen.titleText(), "Sharma Traders");

  // No supplier has the id -1, so the page shows its not-found text and hides the edit button.
  SupplierDetailScreen missing(container, -1);
  missing.show();
  ASSERT_EVENTUALLY_EQ(missing.stateText(), "Supplier not found");
  EXPECT_FALSE(missing.editButton()->isVisible());
}

TEST_F(SupplierScreensTest, PickerWithOnlyInactiveSuppliersOpensTheFormAndCancelGivesNone) {
  const std::int64_t old = await(suppliers()->save({.name = QStringLiteral("Old Traders")}));
  await(suppliers()->setActive(old, false));
  QWidget host;
  host.show();
  // The outer optional tells whether the picker has returned, the inner one whether it returned a
  // supplier. A cancelled picker therefore leaves the outer one set and the inner one empty.
  std::optional<std::optional<Supplier>> picked;
  // The lambda captures nothing and takes what it needs as parameters. Parameters are copied into
  // the coroutine's frame, whereas captures live in the lambda object, a temporary that is gone
  // before the picker returns.
  spawn([](QPointer<QWidget> on, ProviderContainer* c, std::optional<std::optional<Supplier>>* out) -> Task<void> {
    *out = co_await showSupplierPicker(on, c);
  }(&host, &container, &picked));
  // There is no active supplier to choose from, so the form for a new one opens without a list in
  // between.
  SupplierEditDialog* form = shown<SupplierEditDialog>();
  ASSERT_NE(form, nullptr);
  form->reject();
  // The coroutine writes through a pointer to picked, so the test waits for that before it reads
  // the result and lets the variable go.
  ASSERT_EVENTUALLY(picked.has_value());
  EXPECT_EQ(*picked, std::nullopt);
  // The one row left is the inactive supplier from the start; the cancelled form added none.
  EXPECT_EQ(await(database()->select(database()->suppliers()).get()).size(), 1u);
}

}  // namespace
}  // namespace morvado::testing
