// The custom line dialog, the create-estimate screen and the estimates list,
// typed and clicked on over a real database file.
#include "features/quotations/presentation/create_estimate_screen.h"
#include "features/quotations/presentation/custom_estimate_line_dialog.h"
#include "features/quotations/presentation/quotations_list_screen.h"

#include "core/database/app_database.h"
#include "core/l10n/currency_notifier.h"
#include "core/providers/provider_container.h"
#include "core/widgets/app_snack_bar.h"
#include "features/billing/data/billing_controller.h"
#include "features/quotations/data/quotation_repository.h"
#include "features/settings/data/customer_module_settings.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

namespace morvado {
namespace {

using testing::await;

// Gives each test its own app folder, a clock fixed at 14 December 2026, 11:00, and a provider
// container built on both. The preferences are loaded before a screen is made, and the snack bars
// appear on a host window that is separate from the screens, so a message can still be read after
// its screen has closed.
class EstimateScreensTest : public ::testing::Test {
 protected:
  EstimateScreensTest() {
    await(container.read(preferencesProvider)->load());
    host.resize(1000, 700);
    SnackBarMessenger::install(&host, clock);
    host.show();
  }
  ~EstimateScreensTest() override {
    // A dialog left open by a failed test is a top-level window and would be found by the next
    // test's search, so all of them are rejected here.
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
    }
    // Waits for one more query while the container and the folder still exist; members are
    // destroyed after this body.
    await(database()->select(database()->quotations()).get());
  }

  std::shared_ptr<AppDatabase> database() { return container.read(appDatabaseProvider); }
  // Inserts the item in category 2 and reads the row back, so that the caller gets the generated
  // id and the columns that the insert left to their defaults.
  Item addItem(const QString& name, double price, double tax, std::optional<QString> code = std::nullopt) {
    const std::int64_t id = await(database()->insert(
        database()->items(), ItemsCompanion::insert(name, 2, price, {.code = code, .taxPercent = tax})));
    return await(database()->select(database()->items()).where(database()->items().id.equals(id)).getSingle());
  }
  // The expected text with "$" as the register's currency symbol.
  QString shown(QString text) { return text.replace(QLatin1Char('$'), container.read(currencyProvider)); }
  // Replaces the symbol in each text of a list, for comparing whole rows or summaries at once.
  QStringList shown(QStringList texts) {
    for (QString& text : texts) text = shown(text);
    return texts;
  }
  // Gives an empty string when there is no messenger, so it can be polled while a message is still
  // on its way.
  static QString snackBarText() {
    return scaffoldMessengerKey() && scaffoldMessengerKey()->current() ? scaffoldMessengerKey()->current()->message()
                                                                       : QString();
  }
  // Waits until a custom line dialog is visible, as it may appear some time after the click. The
  // result is null if none shows in time, so callers assert on it before use.
  static CustomEstimateLineDialog* customDialog() {
    CustomEstimateLineDialog* found = nullptr;
    testing::waitUntil([&found] {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<CustomEstimateLineDialog*>(window); dialog && dialog->isVisible()) found = dialog;
      }
      return found != nullptr;
    });
    return found;
  }

  // The order of these members matters: the container's overrides are made from the folder and the
  // clock, so both come first. Destruction runs the other way round, which closes the host and the
  // container before the folder goes.
  testing::TempAppFolder folder;
  std::shared_ptr<testing::FakeClock> clock =
      std::make_shared<testing::FakeClock>(QDateTime(QDate(2026, 12, 14), QTime(11, 0)));
  // The lambda is called on the spot to add the fixed clock to the folder's overrides before the
  // container is built.
  ProviderContainer container{[this] {
    std::vector<ProviderOverride> overrides = folder.overrides();
    overrides.push_back(clockProvider.overrideWithValue(clock));
    return overrides;
  }()};
  QWidget host;
};

// Presses Add again and again on one dialog, mending one field each time. Each refusal keeps the
// dialog open with what was typed, and the message names the first field at fault, in the order
// description, price, quantity. The draft stays empty until the last press.
TEST_F(EstimateScreensTest, CustomLineDialogFiltersItsFieldsAndNamesTheFirstFault) {
  // The second argument says whether the screen starts from the cart's contents; here it starts
  // empty.
  CreateEstimateScreen screen(container, false, {});
  screen.show();
  QTest::mouseClick(screen.customButton(), Qt::LeftButton);
  CustomEstimateLineDialog* dialog = customDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->taxField()->text(), "0");
  EXPECT_EQ(dialog->quantityField()->text(), "1");
  QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(snackBarText(), "Enter a description");  // the price is missing too
  QTest::keyClicks(dialog->descriptionField(), QStringLiteral("Fitting"));
  // The field lets a lone point through, since a number such as .5 starts with one, so the refusal
  // has to come when Add is pressed.
  QTest::keyClicks(dialog->priceField(), QStringLiteral("."));
  QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(snackBarText(), "Enter a valid price");
  // Priced as 100.00 while 99.995 would be stored: refused with the register's sentence.
  dialog->priceField()->setText(QStringLiteral("99.995"));
  QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(snackBarText(), "The price can have at most two decimals");
  EXPECT_TRUE(screen.draft().lines().empty());
  // The filter also works on text that is set and not typed: it keeps what comes before the second
  // point, so 12.5.3 becomes 12.5.
  dialog->priceField()->setText(QStringLiteral("12.5.3"));
  EXPECT_EQ(dialog->priceField()->text(), "12.5");
  dialog->quantityField()->setText(QStringLiteral("0"));
  QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(snackBarText(), "Enter a valid quantity");
  dialog->quantityField()->setText(QStringLiteral("2"));
  // An empty tax field counts as 0 and is not refused, unlike an empty description or price.
  dialog->taxField()->clear();
  QTest::mouseClick(dialog->addButton(), Qt::LeftButton);

  ASSERT_EVENTUALLY_EQ(screen.lineTexts().size(), 1);
  // The parts are name, price, quantity and line total: 2 × 12.50 with no tax is 25.00.
  EXPECT_EQ(screen.lineTexts()[0], shown("Fitting | $12.50 | 2.0 | $25.00"));
  EXPECT_EQ(screen.draft().lines()[0].item.taxPercent, 0);
}

TEST_F(EstimateScreensTest, ProductsAreSearchedAddedCountedAndSavedAsAnEstimate) {
  addItem(QStringLiteral("Toned Milk 500ml"), 27, 0, QStringLiteral("TM5"));
  addItem(QStringLiteral("Bread"), 100, 18, QStringLiteral("MILKBREAD"));
  addItem(QStringLiteral("Butter"), 56, 12);
  // Counts just the closings that report a saved estimate, so a screen closed without saving would
  // leave it at 0.
  int closedSaved = 0;
  CreateEstimateScreen screen(container, false, [&closedSaved](bool saved) { closedSaved += saved ? 1 : 0; });
  screen.resize(1100, 800);
  screen.show();
  // The suggested title takes its date from the fixed clock.
  EXPECT_EQ(screen.titleField()->text(), "Estimate Dec 14, 2026");
  // Nothing can be saved while the draft has no lines.
  EXPECT_FALSE(screen.saveButton()->isEnabled());
  ASSERT_EVENTUALLY_EQ(screen.productTexts().size(), 3);

  // The search ignores the leading spaces and the case, and looks at names and codes alike: the
  // milk is found by its name, the bread by its code MILKBREAD, and the butter not at all.
  QTest::keyClicks(screen.searchField(), QStringLiteral("  MILK"));
  ASSERT_EQ(screen.productTexts(), shown(QStringList({"Toned Milk 500ml | $27.00", "Bread | $100.00"})));
  QTest::mouseClick(screen.productRows()[1], Qt::LeftButton);
  // The second click on the same product raises the quantity of its line: 2 × 100.00 plus 18 % is
  // 236.00.
  QTest::mouseClick(screen.productRows()[1], Qt::LeftButton);
  // Searching changes the product list alone; the estimate's lines and its summary stay as they
  // are.
  screen.searchField()->setText(QStringLiteral("zzz"));
  EXPECT_EQ(screen.productsNote(), "No matches");
  EXPECT_EQ(screen.lineTexts(), shown(QStringList{"Bread | $100.00 | 2.0 | $236.00"}));
  EXPECT_EQ(screen.summaryTexts(), shown(QStringList({"Subtotal $200.00", "Tax $36.00", "Total $236.00"})));
  // One up and one down again, so the quantity must be back at 2.
  QTest::mouseClick(screen.plusButtons()[0], Qt::LeftButton);
  QTest::mouseClick(screen.minusButtons()[0], Qt::LeftButton);
  EXPECT_EQ(screen.draft().lines()[0].quantity, 2);

  // A title of spaces counts as missing. The screen stays open, and the same draft is saved
  // further down.
  screen.titleField()->setText(QStringLiteral("   "));
  QTest::mouseClick(screen.saveButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(snackBarText(), "Enter an estimate title");
  // The spaces around the title and the customer name are there to be trimmed; the stored row is
  // compared without them.
  screen.titleField()->setText(QStringLiteral(" Party order "));
  QTest::keyClicks(screen.customerNameField(), QStringLiteral(" Asha "));
  screen.setValidUntil(QDate(2026, 12, 21));
  screen.setValidUntil(std::nullopt);  // cleared again
  QTest::mouseClick(screen.saveButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(closedSaved, 1);

  const Quotation stored = await(database()->select(database()->quotations()).getSingle());
  // The message is shown at the next turn of the event loop, after the page has closed.
  ASSERT_EVENTUALLY_EQ(snackBarText(), QStringLiteral("Estimate #%1 saved").arg(stored.id));
  EXPECT_EQ(stored.title, "Party order");
  EXPECT_EQ(stored.customerName, QStringLiteral("Asha"));
  // The phone field was left empty, which is stored as null and not as an empty string.
  EXPECT_EQ(stored.customerPhone, std::nullopt);
  EXPECT_EQ(stored.validUntil, std::nullopt);
  EXPECT_EQ(stored.totalAmount, 236);
  EXPECT_EQ(stored.taxAmount, 36);
}

// Of the 23.60 taken off, 20.00 is shown as discount and 3.60 is the tax that falls away with it:
// 236.00 - 20.00 = 216.00, 18 % of that is 38.88, and together they make 254.88.
TEST_F(EstimateScreensTest, FromTheCartItTakesItsLinesAndDiscountWithTaxOnTop) {
  const Item tea = addItem(QStringLiteral("Tea"), 118, 18);
  // Turned off before the screen is built, so that the customer fields are hidden from the start.
  await(container.notifier(customerModuleEnabledProvider)->setEnabled(false));
  ASSERT_TRUE(container.notifier(billingControllerProvider)
                  ->replaceCartContents({{.item = tea, .quantity = 2, .priceIncludesTax = true}}, Money::fromPaise(2'360)));
  CreateEstimateScreen screen(container, true, {});
  screen.resize(1100, 800);
  screen.show();
  ASSERT_EVENTUALLY_EQ(screen.lineTexts().size(), 1);
  EXPECT_FALSE(screen.customerNameField()->isVisible());
  // 2 × 118 with 18 % on top is 278.48; less the bill discount of 23.60.
  EXPECT_EQ(screen.summaryTexts(),
            shown(QStringList({"Subtotal $236.00", "Discount $20.00", "Tax $38.88", "Total $254.88"})));
  EXPECT_EQ(container.read(billingControllerProvider).items.size(), 1u);  // the cart stays
}

// Stores one open and one converted estimate, so that a single card shows the converted one is
// left out. The empty customer name adds no part of its own to the card's text.
TEST_F(EstimateScreensTest, ListShowsOpenEstimatesAndDeletesAfterAsking) {
  QuotationsListScreen empty(container, {});
  empty.show();
  ASSERT_EVENTUALLY_EQ(empty.stateText(), "No estimates yet");

  const std::shared_ptr<QuotationRepository> estimates = container.read(quotationRepositoryProvider);
  const std::int64_t first = await(estimates->insertQuotation({.title = QStringLiteral("Office snacks"),
                                                               .customerName = QStringLiteral(""),
                                                               .totalAmount = Money::fromPaise(123'450)}));
  const std::int64_t converted = await(estimates->insertQuotation({.title = QStringLiteral("Billed")}));
  await(estimates->markConverted(converted, 4));
  std::vector<std::int64_t> opened;
  int created = 0;
  QuotationsListScreen screen(container, {.openInRegister = [&opened](std::int64_t id) { opened.push_back(id); },
                                          .createEstimate = [&created] { ++created; }});
  screen.show();
  ASSERT_EVENTUALLY_EQ(screen.cardTexts().size(), 1);
  EXPECT_EQ(screen.countText(), "1");
  // The date is read from the stored row, so the expected text holds whichever clock stamped it.
  const QDate createdOn = await(estimates->getById(first))->createdAt.date();
  EXPECT_EQ(screen.cardTexts()[0], shown("Office snacks | Created " +
                                         QLocale(QLocale::English).toString(createdOn, QStringLiteral("MMM d, yyyy")) +
                                         " | $1234.50"));
  QTest::mouseClick(screen.cards()[0], Qt::LeftButton);
  EXPECT_EQ(opened, std::vector<std::int64_t>{first});
  QTest::mouseClick(screen.createButton(), Qt::LeftButton);
  EXPECT_EQ(created, 1);

  // Returns while the question is still open, which lets the test look for the dialog and answer
  // it.
  screen.confirmDelete(0);
  QDialog* ask = nullptr;
  ASSERT_TRUE(testing::waitUntil([&ask] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      // The dialog is found by its object name, because other top-level windows, such as the first
      // list screen, are open as well.
      if (window->objectName() == "deleteEstimateDialog" && window->isVisible()) ask = qobject_cast<QDialog*>(window);
    }
    return ask != nullptr;
  }));
  for (QPushButton* button : ask->findChildren<QPushButton*>()) {
    if (button->text() == "Delete") button->click();
  }
  ASSERT_EVENTUALLY_EQ(snackBarText(), "Estimate deleted");
  // The list reads again by itself after the deletion and, with its last open estimate gone, shows
  // the empty state.
  ASSERT_EVENTUALLY_EQ(screen.stateText(), "No estimates yet");
  EXPECT_FALSE(await(estimates->getById(first)).has_value());
}

}  // namespace
}  // namespace morvado
