// The customer list, form and detail screens, typed and clicked on, over a real database file.
#include "features/customers/presentation/customer_detail_screen.h"
#include "features/customers/presentation/customer_display.h"
#include "features/customers/presentation/customer_form_screen.h"
#include "features/customers/presentation/customer_list_screen.h"

#include "core/database/app_database.h"
#include "core/database/generated/bill_items_table.h"
#include "core/l10n/currency_notifier.h"
#include "core/providers/provider_container.h"
#include "core/widgets/app_snack_bar.h"
#include "features/settings/data/gst_settings.h"
#include "features/customers/data/customer_repository.h"
#include "features/settings/data/loyalty_settings.h"
#include "billing/valid_gstin.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace morvado {
namespace {

using testing::await;

TEST(CustomerDisplay, InitialsAndIndianGrouping) {
  EXPECT_EQ(customerInitials(QStringLiteral(" asha devi ")), "AD");
  EXPECT_EQ(customerInitials(QStringLiteral("Asha  Devi")), "A");  // two spaces: the second part is empty
  EXPECT_EQ(customerInitials(QStringLiteral("karthik")), "K");
  // 100 paise make one unit. The last three digits form a group and those before them go in pairs,
  // so 1234567.50 reads 12,34,567.5. Closing zeros of the fraction are dropped, while 10,000.05
  // keeps its inner zero.
  const struct {
    std::int64_t paise;
    const char* shown;
  } amounts[] = {{123'456'750, "12,34,567.5"}, {0, "0"},          {99'900, "999"},
                 {100'000, "1,000"},           {1'000'005, "10,000.05"}, {10'000'000'000, "10,00,00,000"},
                 {-123'456, "-1,234.56"}};
  for (const auto& row : amounts) EXPECT_EQ(indianGroupedAmount(Money::fromPaise(row.paise)), row.shown) << row.paise;
}

// Gives each test its own folder, database and provider container, with a fixed clock and a
// visible host window for snack bars. Tests reach the database through the same container as the
// screens, so both see the same rows.
class CustomerScreensTest : public ::testing::Test {
 protected:
  CustomerScreensTest() {
    // Preferences are loaded before a screen can read a setting from them.
    await(container.read(preferencesProvider)->load());
    host.resize(900, 700);
    SnackBarMessenger::install(&host, clock);
    host.show();
  }
  // The body of a destructor runs before the members are destroyed, so this last query still has
  // the container and the folder to work with.
  ~CustomerScreensTest() override { await(database()->select(database()->customers()).get()); }

  std::shared_ptr<AppDatabase> database() { return container.read(appDatabaseProvider); }
  std::shared_ptr<CustomerRepository> customers() { return container.read(customerRepositoryProvider); }
  // Reads the table directly, past the repository. Ordering by id gives the order of creation, so
  // stored()[0] is the first customer a test made.
  std::vector<Customer> stored() {
    return await(database()->select(database()->customers()).orderBy({database()->customers().id.asc()}).get());
  }
  // The expected text with "$" as the register's currency symbol.
  QString shown(QString text) { return text.replace(QLatin1Char('$'), container.read(currencyProvider)); }
  // Empty when there is no messenger or no bar on show, which lets a test poll it before the
  // message has appeared.
  static QString snackBarText() {
    return scaffoldMessengerKey() && scaffoldMessengerKey()->current() ? scaffoldMessengerKey()->current()->message()
                                                                       : QString();
  }

  // The order of the members matters: the container's initialiser uses the folder and the clock,
  // so both are declared before it. Destruction runs the other way, so the folder outlives the
  // container.
  testing::TempAppFolder folder;
  std::shared_ptr<testing::FakeClock> clock =
      std::make_shared<testing::FakeClock>(QDateTime(QDate(2026, 3, 20), QTime(11, 0)));
  // The lambda is called on the spot to add the fake clock to the folder's overrides, because the
  // container takes its overrides when it is built.
  ProviderContainer container{[this] {
    std::vector<ProviderOverride> overrides = folder.overrides();
    overrides.push_back(clockProvider.overrideWithValue(clock));
    return overrides;
  }()};
  QWidget host;
};

TEST_F(CustomerScreensTest, ListPagesByFortyAsItIsScrolledAndFollowsTheSearch) {
  // 95 customers here and one more below make 96, which loads as pages of 40, 40 and 16.
  for (int i = 0; i < 95; ++i) {
    await(customers()->create({.name = QStringLiteral("Customer %1").arg(i, 2, 10, QLatin1Char('0')),
                               .phone = QStringLiteral("98400%1").arg(i, 5, 10, QLatin1Char('0'))}));
  }
  const std::int64_t asha = await(customers()->create({.name = QStringLiteral("asha  devi"), .phone = QStringLiteral("1")}));
  // Gives the last card a large amount and one visit, to check the digit grouping and the singular
  // "visit".
  await(customers()->recordPurchase(asha, 1234567.5));
  std::vector<QString> opened;
  CustomerListScreen screen(container, {.openCustomer = [&](std::int64_t id) { opened.push_back(QString::number(id)); }});
  screen.resize(800, 600);
  screen.show();
  ASSERT_EVENTUALLY_EQ(screen.cardTexts().size(), 40);
  EXPECT_EQ(screen.subtitleText(), "Manage your customer base (96)");

  // The user keeps scrolling to the end: 40 more, then the last 16, then nothing.
  QScrollBar* bar = screen.scrollArea()->verticalScrollBar();
  // Like a person, it stops scrolling once the new cards are there.
  int reached = 0;
  // Looks at the count before it moves the bar. Once enough cards are there the bar is left alone,
  // and "reached" holds the position of the last scroll.
  auto scrolledTo = [&](qsizetype count) {
    return testing::waitUntil([&] {
      if (screen.cardTexts().size() >= count) return true;
      bar->setValue(bar->maximum());
      reached = bar->value();
      return false;
    });
  };
  ASSERT_TRUE(scrolledTo(80));
  // Exactly 80: reaching the end loads one more page, not all that remains.
  EXPECT_EQ(screen.cardTexts().size(), 80);
  // The new cards go below: laid out, they leave the list where the user scrolled to.
  ASSERT_EVENTUALLY(bar->maximum() > reached);
  EXPECT_EQ(bar->value(), reached);
  ASSERT_TRUE(scrolledTo(96));
  // The list is at its end with all 96 loaded, so another scroll must not start a load. That shows
  // at once, without waiting.
  bar->setValue(bar->maximum());
  EXPECT_FALSE(screen.loadingMore());
  EXPECT_EQ(screen.cardTexts().size(), 96);
  // Upper case sorts before lower case; one visit, no plural.
  EXPECT_EQ(screen.cardTexts().back(), shown("A | asha  devi | 1 | $12,34,567.5 | 1 visit"));
  EXPECT_TRUE(screen.cardTexts()[0].endsWith(shown("| $0 | 0 visits")));

  // Matches "Customer 90" to "Customer 94", five names. The search replaces the scrolled pages,
  // and the number in the subtitle follows it.
  QTest::keyClicks(screen.searchField(), QStringLiteral("er 9"));
  ASSERT_EVENTUALLY_EQ(screen.cardTexts().size(), 5);
  EXPECT_EQ(screen.subtitleText(), "Manage your customer base (5)");
  EXPECT_EQ(container.read(customerSearchQueryProvider), "er 9");
  // The click must reach the callback given to the screen, and reach it once.
  QTest::mouseClick(screen.cards()[0], Qt::LeftButton);
  EXPECT_EQ(opened.size(), 1u);

  // A search without a match shows the same text as an empty register, and the subtitle drops its
  // number.
  screen.searchField()->setText(QStringLiteral("nobody"));
  ASSERT_EVENTUALLY_EQ(screen.stateText(), "No customers yet\nAdd your first customer to get started");
  EXPECT_EQ(screen.subtitleText(), "Manage your customer base");

  // Opened again, the field shows the search the list is filtered by.
  CustomerListScreen again(container, {});
  // The search text lives in the container, not in the screen, so a second screen on the same
  // container starts with it.
  again.show();
  EXPECT_EQ(again.searchField()->text(), "nobody");
  // Waits until the state text has moved past loading, so that the second screen's search is done
  // before the test ends.
  ASSERT_EVENTUALLY(!again.stateText().isEmpty() && again.stateText() != "Loading…");
}

TEST_F(CustomerScreensTest, FormRequiresNameAndPhoneAndTakesTheStateFromTheGstin) {
  // Has to be set before the form is built, as the GSTIN field is hidden while GST invoicing is
  // off.
  await(container.notifier(gstInvoicingEnabledProvider)->set(true));
  int closed = 0;
  CustomerFormScreen form(container, std::nullopt, [&closed] { ++closed; });
  form.show();
  EXPECT_EQ(form.titleText(), "New Customer");
  // Blanks alone do not count as a name, and both errors must show after a single click.
  QTest::keyClicks(form.nameField(), QStringLiteral("   "));
  QTest::mouseClick(form.saveButton(), Qt::LeftButton);
  EXPECT_EQ(form.nameError(), "Name is required");
  EXPECT_EQ(form.phoneError(), "Phone is required");
  EXPECT_TRUE(stored().empty());

  form.nameField()->setText(QStringLiteral(" Asha Traders "));
  QTest::keyClicks(form.phoneField(), QStringLiteral("98400 12345"));
  // 14 characters, one short of a full GSTIN, so no state is chosen and saving is refused with a
  // message at the field.
  QTest::keyClicks(form.gstinField(), QStringLiteral("33aaaaa0000a1z"));
  EXPECT_EQ(form.stateChoice()->currentIndex(), 0);  // not valid yet
  QTest::mouseClick(form.saveButton(), Qt::LeftButton);
  EXPECT_EQ(form.gstinError(), "Not a valid GSTIN (check the 15 characters)");
  form.gstinField()->clear();
  // The helper completes the 14 characters to a valid GSTIN. It is typed in lower case to show
  // that case does not matter: the first two digits, 29, choose the state, and the stored value is
  // in upper case.
  QTest::keyClicks(form.gstinField(), testing::gstinOf(QStringLiteral("29ABCDE1234F1Z")).toLower());
  EXPECT_EQ(form.stateChoice()->currentText(), "29 - Karnataka");
  // Choosing "not set" still stores the GSTIN's state.
  form.stateChoice()->setCurrentIndex(0);
  // QComboBox sends activated() when a user picks an entry, not when code sets the index, so the
  // test emits it to act as the user.
  emit form.stateChoice()->activated(0);
  QTest::keyClicks(form.emailField(), QStringLiteral("   "));
  QTest::mouseClick(form.saveButton(), Qt::LeftButton);
  // Saving is asynchronous. The form closes once it has succeeded, so the rows are read after this
  // wait.
  ASSERT_EVENTUALLY_EQ(closed, 1);

  const std::vector<Customer> rows = stored();
  ASSERT_EQ(rows.size(), 1u);
  // The blanks around the typed name are gone, and the email made of blanks is stored as no value
  // rather than as an empty string.
  EXPECT_EQ(rows[0].name, "Asha Traders");
  EXPECT_EQ(rows[0].gstin, testing::gstinOf(QStringLiteral("29ABCDE1234F1Z")));
  EXPECT_EQ(rows[0].stateCode, QStringLiteral("29"));
  EXPECT_EQ(rows[0].email, std::nullopt);
}

TEST_F(CustomerScreensTest, EditKeepsTotalsAndAFailedSaveKeepsTheEntries) {
  const std::int64_t id = await(customers()->create({.name = QStringLiteral("Asha"),
                                                     .phone = QStringLiteral("98400"),
                                                     .gstin = testing::gstinOf(QStringLiteral("29ABCDE1234F1Z"))}));
  await(customers()->recordPurchase(id, 500));
  // Read after the purchase, so the form starts with a spend of 500 and one visit. The copy also
  // keeps the creation time for the comparison at the end.
  Customer customer = stored()[0];
  int closed = 0;
  CustomerFormScreen form(container, customer, [&closed] { ++closed; });
  form.show();
  EXPECT_EQ(form.titleText(), "Edit Customer");
  EXPECT_FALSE(form.gstinField()->isVisible());  // GST invoicing is off

  // The form has no error of its own for a phone of 21 characters. The save itself fails, and the
  // reason appears in a snack bar.
  form.phoneField()->setText(QString(21, QLatin1Char('9')));
  QTest::mouseClick(form.saveButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(snackBarText().startsWith("Failed to save: "));
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(form.phoneField()->text(), QString(21, QLatin1Char('9')));

  // Goes on with the same form, which must accept another save after a failed one.
  form.phoneField()->setText(QStringLiteral("98401"));
  form.nameField()->setText(QStringLiteral("Asha R"));
  QTest::mouseClick(form.saveButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(closed, 1);
  const Customer saved = stored()[0];
  EXPECT_EQ(saved.name, "Asha R");
  // The form has no fields for the totals or the creation time, so it must carry them over from
  // the record it was given.
  EXPECT_EQ(saved.totalSpend, 500);
  EXPECT_EQ(saved.visitCount, 1);
  EXPECT_EQ(saved.createdAt, customer.createdAt);
  EXPECT_EQ(saved.stateCode, QStringLiteral("29"));  // filled in from the stored GSTIN
}

TEST_F(CustomerScreensTest, DetailShowsTilesItemsAndHistoryAndIsNotFoundOnceDeleted) {
  const std::int64_t id = await(customers()->create({.name = QStringLiteral("Asha Devi"),
                                                     .phone = QStringLiteral("98400 12345")}));
  // Has no customer id, so it reaches the history through its phone, which matches although one
  // has a space and the other a dash.
  const std::int64_t bill = await(database()->insert(
      database()->bills(), BillsCompanion::insert(236, "UPI", {.billDateTime = QDateTime(QDate(2026, 3, 5), QTime(18, 30)),
                                                               .customerPhone = QStringLiteral("98400-12345"),
                                                               .billNumber = std::int64_t{7}})));
  // 2.5 at a price of 10 is 25, and 5% tax makes 26.25. The item id is needed for the chip, since
  // lines without one are left out of the top items.
  await(database()->insert(database()->billItems(),
                           BillItemsCompanion::insert(bill, QStringLiteral("Tea"), 10, 5, 2.5, 26.25, {.itemId = std::int64_t{3}})));
  // Inserting a bill leaves the customer's totals alone, so spend and visits are recorded
  // separately. That is why the tile shows a different amount from the one bill in the history.
  await(customers()->recordPurchase(id, 1234567.5));
  int closed = 0;
  CustomerDetailScreen screen(container, id, {.close = [&closed] { ++closed; }});
  screen.resize(900, 800);
  screen.show();
  ASSERT_EVENTUALLY_EQ(screen.tileTexts().size(), 3);
  EXPECT_EQ(screen.initialsText(), "AD");
  // The creation time comes from the stored row because the test does not set it, and the English
  // locale keeps the month name independent of the machine.
  const QString since = QLocale(QLocale::English).toString(stored()[0].createdAt.date(), QStringLiteral("MMM yy"));
  EXPECT_EQ(screen.tileTexts(), QStringList({shown("Total Spend $12,34,567.5"), "Visits 1", "Since " + since}));
  EXPECT_EQ(screen.profileTexts(), QStringList({"Asha Devi", "98400 12345"}));
  // The history and the items may arrive after the tiles, so each is waited for separately.
  ASSERT_EVENTUALLY_EQ(screen.historyTexts().size(), 1);
  EXPECT_EQ(screen.historyTexts()[0], shown("Bill #7 | Mar 5, 2026 – 6:30 PM · UPI | $236.00"));
  ASSERT_EVENTUALLY_EQ(screen.itemChips().size(), 1);
  EXPECT_EQ(screen.itemChips()[0], "2.5 Tea");
  EXPECT_EQ(screen.itemTooltips()[0], shown("2.5 sold · $26.25"));

  await(container.notifier(loyaltyEnabledProvider)->set(true));
  // The setting adds a fourth tile, which is expected after a reload.
  screen.reload();
  ASSERT_EVENTUALLY_EQ(screen.tileTexts().size(), 4);

  QTest::mouseClick(screen.deleteButton(), Qt::LeftButton);
  QDialog* ask = nullptr;
  // The dialog is a window of its own, so it is looked for by object name among the top level
  // windows. It must also be visible, as a hidden window could carry the same name.
  ASSERT_TRUE(testing::waitUntil([&ask] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->objectName() == "deleteCustomerDialog" && window->isVisible()) ask = qobject_cast<QDialog*>(window);
    }
    return ask != nullptr;
  }));
  for (QPushButton* button : ask->findChildren<QPushButton*>()) {
    if (button->text() == "Delete") button->click();
  }
  // The screen closes after the delete has gone through, so the table can be checked right away.
  ASSERT_EVENTUALLY_EQ(closed, 1);
  EXPECT_TRUE(stored().empty());

  // Opens a screen for the id just deleted, like a stale link. It must say so and offer neither
  // editing nor deleting.
  CustomerDetailScreen gone(container, id, {});
  gone.show();
  ASSERT_EVENTUALLY_EQ(gone.stateText(), "Customer not found");
  EXPECT_FALSE(gone.editButton()->isVisible());
  EXPECT_FALSE(gone.deleteButton()->isVisible());
}


TEST_F(CustomerScreensTest, HistoryRowShowsTheBillsLinesAndSaysSoWhenTheBillIsGone) {
  const std::int64_t id = await(customers()->create({.name = QStringLiteral("Asha Devi"),
                                                     .phone = QStringLiteral("98400 12345")}));
  // This bill has no bill number, so the dialog's title has to fall back to the row id.
  const std::int64_t bill = await(database()->insert(
      database()->bills(), BillsCompanion::insert(236, "UPI", {.billDateTime = QDateTime(QDate(2026, 3, 5), QTime(18, 30)),
                                                               .customerPhone = QStringLiteral("98400-12345")})));
  await(database()->insert(database()->billItems(),
                           BillItemsCompanion::insert(bill, QStringLiteral("Tea"), 10, 5, 2.5, 26.25, {})));
  CustomerDetailScreen screen(container, id, {});
  screen.resize(900, 800);
  screen.show();
  ASSERT_EVENTUALLY_EQ(screen.historyRows().size(), 1u);
  // Waits for the dialog and returns null if it does not appear in time, so the caller checks the
  // result before using it.
  const auto openLines = [] {
    QDialog* lines = nullptr;
    testing::waitUntil([&lines] {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == "billLinesDialog" && window->isVisible()) lines = qobject_cast<QDialog*>(window);
      }
      return lines != nullptr;
    });
    return lines;
  };

  QTest::mouseClick(screen.historyRows()[0], Qt::LeftButton);
  QDialog* lines = openLines();
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->windowTitle(), QStringLiteral("Bill #%1 · lines").arg(bill));
  // Collects the texts of all labels, so the test depends on what the dialog says and not on how
  // it is laid out.
  QStringList texts;
  for (const QLabel* label : lines->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains("Tea")) << texts.join(" | ").toStdString();
  EXPECT_TRUE(texts.contains("Qty 2.5 · 5.0% tax")) << texts.join(" | ").toStdString();
  lines->reject();
  // The dialog must be gone before the row behind it is clicked again.
  ASSERT_EVENTUALLY(!lines->isVisible());

  // Removes the bill behind the screen's back. The row is still shown because nothing has
  // reloaded, and clicking it must end in a message instead of an empty dialog.
  await(database()->deleteWhere(database()->bills(), database()->bills().id.equals(bill)));
  QTest::mouseClick(screen.historyRows()[0], Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(snackBarText(), "Could not load bill lines");
}
}  // namespace
}  // namespace morvado
