/*
 * Drives the widgets that attach a customer to the bill being built: the bar, the picker sheet,
 * the new customer form, the loyalty row and the checkout's contact selector. They share their
 * state through the container, chiefly the selected billing customer and the cart, so a change
 * made in one widget is checked in another or in the provider itself. Searches and dialogs finish
 * asynchronously, so the tests wait for a sheet to load or close before they look at it.
 */
#include "core/l10n/currency_notifier.h"
#include "features/billing/data/billing_register_state.h"
#include "features/billing/presentation/customer_tagging_bar.h"
#include "features/billing/presentation/customer_tagging_checkout_selector.h"
#include "features/billing/presentation/customer_tagging_loyalty_row.h"
#include "features/billing/presentation/customer_tagging_new_customer_dialog.h"
#include "features/billing/presentation/customer_tagging_sheet.h"
#include "features/billing/presentation/register_dialogs.h"
#include "features/customers/data/customer_repository.h"
#include "features/settings/data/customer_module_settings.h"
#include "features/settings/data/loyalty_settings.h"
#include "register_panel_fixture.h"
#include "support/money_values.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace morvado::testing {
namespace {

class CustomerTaggingTest : public RegisterPanelTest {
 protected:
  std::shared_ptr<CustomerRepository> customers() { return container->read(customerRepositoryProvider); }
  // Points are added in a second step after the customer is created, so the row is read back at
  // the end; otherwise the returned customer would lack them.
  Customer addCustomer(const QString& name, const QString& phone, std::int64_t points = 0) {
    const std::int64_t id = await(customers()->create({.name = name, .phone = phone}));
    if (points > 0) await(customers()->adjustLoyaltyPoints(id, points, 0));
    return *await(customers()->getById(id));
  }
  // Opening the sheet hands back no pointer, so the open dialogs are polled until it appears, and
  // then until its first load is done. Returns null after a failed wait, which is why callers
  // assert on the result before using it.
  CustomerPickerSheet* openSheet() {
    showCustomerSheet(&host, *container);
    CustomerPickerSheet* sheet = nullptr;
    EXPECT_TRUE(waitUntil([&sheet] { return (sheet = openDialog<CustomerPickerSheet>()) != nullptr; }));
    if (sheet) EXPECT_TRUE(waitUntil([sheet] { return !sheet->loading(); }));
    return sheet;
  }
  // Name and phone together, so that two customers of the same name can be told apart.
  static QStringList shownNames(const CustomerPickerSheet* sheet) {
    QStringList names;
    for (const Customer& customer : sheet->shownCustomers()) names << customer.name + " " + customer.phone;
    return names;
  }
  std::optional<Customer> tagged() { return container->read(selectedBillingCustomerProvider); }
  // Uses the container's own formatter, so the expected texts follow whatever currency is set.
  QString money(double amount) { return container->read(currencyFormatterProvider).format(amount, true); }
};

// Names sort first, and equal names keep the order they were added in: the Ravi ending in 2 comes
// before the one ending in 1. A search for 98 finds Anita and Zoya by phone and Kumar 98 by name,
// with the spaces around the typed text ignored.
TEST_F(CustomerTaggingTest, TheSheetSearchesNamesAndPhonesInAStableOrder) {
  addCustomer("Ravi", "90000 00002");
  addCustomer("Anita", "98450 12345");
  addCustomer("Ravi", "90000 00001");
  addCustomer("Zoya", "77798 00000");
  addCustomer("Kumar 98", "12345");
  CustomerPickerSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  const struct {
    const char* typed;
    QStringList names;
  } cases[] = {
      {"", {"Anita 98450 12345", "Kumar 98 12345", "Ravi 90000 00002", "Ravi 90000 00001", "Zoya 77798 00000"}},
      {" 98 ", {"Anita 98450 12345", "Kumar 98 12345", "Zoya 77798 00000"}},
      {"ravi", {"Ravi 90000 00002", "Ravi 90000 00001"}},
      {"x'); DROP TABLE customers; --", {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.typed);
    sheet->searchField()->setText(test.typed);
    // Typing starts a new search; reading the rows before it ends could show the previous result.
    ASSERT_EVENTUALLY(!sheet->loading());
    EXPECT_EQ(shownNames(sheet), test.names);
    EXPECT_EQ(sheet->shownState(), test.names.isEmpty() ? "empty" : "list");
  }
  // An empty search counts everybody. All five are still there, so the typed SQL was only searched
  // for as text.
  EXPECT_EQ(await(customers()->countCustomers(QString())), 5);
}

TEST_F(CustomerTaggingTest, ARowTagsItsCustomerAndClearLeavesTheBillWalkIn) {
  const Customer anita = addCustomer("Anita", "98450 12345");
  addCustomer("Bharat", "98860 55510");
  auto* bar = new BillingCustomerBar(*container, {.compact = true}, &host);
  bar->show();
  EXPECT_EQ(bar->shownText(), "Select contact");

  CustomerPickerSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->taggedChip()->isHidden());
  // Row 0 is Anita, because the sheet lists by name.
  sheet->selectRow(0);
  // The sheet closes itself once a row is chosen. The old pointer must not be used after this, so
  // the sheet is opened anew below.
  ASSERT_EVENTUALLY(openDialog<CustomerPickerSheet>() == nullptr);
  ASSERT_TRUE(tagged());
  EXPECT_EQ(tagged()->id, anita.id);
  EXPECT_EQ(bar->shownText(), "Anita");

  sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(sheet->taggedChip()->isHidden());
  EXPECT_TRUE(sheet->rowMarkedTagged(0));
  EXPECT_FALSE(sheet->rowMarkedTagged(1));
  QTest::mouseClick(sheet->clearButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(openDialog<CustomerPickerSheet>() == nullptr);
  EXPECT_EQ(tagged(), std::nullopt);
  EXPECT_EQ(bar->shownText(), "Select contact");

  // Tags her directly through the provider, to try the second way of clearing: the button on the
  // bar instead of the one in the sheet.
  container->notifier(selectedBillingCustomerProvider)->set(anita);
  QTest::mouseClick(bar->clearButton(), Qt::LeftButton);
  EXPECT_EQ(tagged(), std::nullopt);
  // The bar follows the setting while it is shown and hides without being built again.
  await(container->notifier(customerModuleEnabledProvider)->setEnabled(false));
  EXPECT_TRUE(bar->isHidden());
}

TEST_F(CustomerTaggingTest, ACustomerAddedFromTheSheetIsListedButNotTagged) {
  addCustomer("Anita", "98450 12345");
  CustomerPickerSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  // Both Anita and Chandan contain this text, so the filter can stay in place and the new customer
  // must still turn up in the list.
  sheet->searchField()->setText("an");
  ASSERT_EVENTUALLY(!sheet->loading());
  QTest::mouseClick(sheet->addNewButton(), Qt::LeftButton);
  NewCustomerDialog* form = nullptr;
  ASSERT_EVENTUALLY((form = openDialog<NewCustomerDialog>()) != nullptr);
  // Saving with an empty name is refused: the form stays open with its error and is then filled in
  // and saved.
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  EXPECT_EQ(form->errorText(), "Enter the customer's name");
  form->nameField()->setText("  Chandan ");
  form->phoneField()->setText("90030 77881");
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(openDialog<NewCustomerDialog>() == nullptr);
  // The sheet refreshes by itself after the save, and the name is stored without the spaces typed
  // around it.
  ASSERT_EVENTUALLY(shownNames(sheet) == QStringList({"Anita 98450 12345", "Chandan 90030 77881"}));
  EXPECT_EQ(tagged(), std::nullopt);
}

TEST_F(CustomerTaggingTest, PointsAreRedeemedUpToTheBillAndTheRedemptionCanBeUndone) {
  const Customer anita = addCustomer("Anita", "98450 12345", 120);
  // The price is not a whole number on purpose: of the 120 points only 80 fit into 80.40 at a
  // value of 1 each, and the remaining 0.40 cannot be paid with points.
  const Item thali = addItem({.name = "Thali", .price = 80.40});
  cart()->addItem(thali, 1);
  ASSERT_EVENTUALLY(cartState().items.size() == 1U);
  auto* row = new LoyaltyRedeemRow(*container, anita.id, &host);
  ASSERT_EVENTUALLY_EQ(row->text(), "120 pts available • worth " + money(80));
  EXPECT_EQ(row->buttonText(), "Redeem");

  // One button does both: the first press redeems, the next one takes it back and restores the
  // full total of 80.40.
  row->pressButton();
  EXPECT_EQ(cartState().pointsRedeemed, 80);
  // The text uses the true minus sign, not a hyphen, so a comparison with a typed hyphen would
  // fail.
  EXPECT_EQ(row->text(), "Redeeming 80 pts (\u2212" + money(80) + ")");
  EXPECT_EQ(row->buttonText(), "Undo");
  row->pressButton();
  EXPECT_EQ(cartState().pointsRedeemed, 0);
  EXPECT_EQ(cartState().total(), rs("80.40"));
  EXPECT_EQ(row->buttonText(), "Redeem");

  // Points worth nothing cannot be redeemed, so both the worth and the button disappear while the
  // balance stays.
  await(container->notifier(loyaltyPointValueProvider)->set(0));
  EXPECT_EQ(row->text(), "120 pts available");
  EXPECT_EQ(row->buttonText(), "");

  const Customer bharat = addCustomer("Bharat", "98860 55510");
  auto* none = new LoyaltyRedeemRow(*container, bharat.id, &host);
  // The value is put back to 1, so that the missing button can only come from the customer having
  // no points.
  await(container->notifier(loyaltyPointValueProvider)->set(1));
  ASSERT_EVENTUALLY_EQ(none->text(), "0 pts available");
  EXPECT_EQ(none->buttonText(), "");
}

TEST_F(CustomerTaggingTest, TheCheckoutContactListsTheTaggedCustomerFirstAndWalkInUntagsAndDropsPoints) {
  // Fills the list with customers who sort before Zoya. The numbers are padded to three digits so
  // that sorting by text keeps them in order: 002 comes before 010.
  for (int n = 0; n < BillingCheckoutCustomerSelector::kMostListed; ++n) {
    addCustomer(QStringLiteral("A customer %1").arg(n, 3, 10, QLatin1Char('0')), QStringLiteral("9%1").arg(n));
  }
  const Customer zoya = addCustomer("Zoya", "77798 00000", 50);
  cart()->addItem(addItem({.name = "Thali", .price = 100}), 1);
  ASSERT_EVENTUALLY(cartState().items.size() == 1U);
  container->notifier(selectedBillingCustomerProvider)->set(zoya);
  cart()->redeemPoints(50, 1);
  // The loyalty row checked below depends on this setting as well as on a tagged customer.
  await(container->notifier(loyaltyEnabledProvider)->set(true));

  // Keeps each call apart, so a call that reports no customer is an empty entry and not mistaken
  // for no call at all.
  std::vector<std::optional<Customer>> told;
  auto* selector = new BillingCheckoutCustomerSelector(
      *container, [&told](std::optional<Customer> customer) { told.push_back(std::move(customer)); }, &host);
  selector->show();
  // Two rows stand before the 100 listed customers: walk-in and the tagged one. Zoya sorts after
  // those 100, so she is here only because she is tagged.
  ASSERT_EVENTUALLY(!selector->loading() && selector->dropDown()->count() == 2 + 100);
  EXPECT_EQ(selector->dropDown()->itemText(0), "Walk-in (no contact)");
  EXPECT_EQ(selector->dropDown()->itemText(1), "Zoya · 77798 00000");
  EXPECT_EQ(selector->dropDown()->currentIndex(), 1);
  ASSERT_NE(selector->loyaltyRow(), nullptr);

  // Choosing walk-in does four things at once: it removes the tag, drops the 50 redeemed points,
  // reports the change once and takes the loyalty row away.
  selector->choose(0);
  EXPECT_EQ(tagged(), std::nullopt);
  EXPECT_EQ(cartState().pointsRedeemed, 0);
  ASSERT_EQ(told.size(), 1U);
  EXPECT_EQ(told.front(), std::nullopt);
  EXPECT_EQ(selector->loyaltyRow(), nullptr);

  // Zoya is no longer tagged and so has lost her place at the top: row 1 is now the first customer
  // by name.
  selector->choose(1);
  ASSERT_TRUE(tagged());
  EXPECT_EQ(tagged()->name, "A customer 000");
  ASSERT_EQ(told.size(), 2U);
  EXPECT_EQ(told.back()->id, tagged()->id);
}

}  // namespace
}  // namespace morvado::testing
