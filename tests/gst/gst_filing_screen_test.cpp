/*
 * Drives the GST filing screen with key presses and mouse clicks and reads the answers back from
 * its labels, its settings card and the provider container. A test usually stores its sales first
 * and then calls open(), which builds the screen on the fixture's container and waits until the
 * figures are there. A change of period, shop state or GSTIN starts another computation, so
 * settleFigures() has to come before the next figure is read. The fake clock decides which periods
 * are offered, and the scripted save dialog answers in place of a file chooser.
 */
#include "reports/sales_database.h"

#include "core/l10n/currency_notifier.h"
#include "core/widgets/app_snack_bar.h"
#include "features/settings/data/gst_settings.h"
#include "features/gst/presentation/gst_filing_screen.h"
#include "features/gst/presentation/gst_prefix_dialog.h"
#include "features/gst/presentation/gst_settings_card.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "core/widgets/settings_tiles.h"
#include "support/clipped_texts.h"
#include "support/fake_clock.h"
#include "support/scripted_save_dialog.h"
#include "support/settle_events.h"
#include "support/wait_until.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace morvado::testing {
namespace {

// The literal has 14 characters; the fifteenth of a GSTIN is a check character worked out from the
// others, which gstinOf has to supply. The leading 33 is the state code, so a sale to place 29 is
// between states.
const QString kTamilShop = gstinOf("33AABCS1234F1Z");

class GstFilingScreenTest : public SalesDatabaseTest {
 protected:
  // The container takes its overrides when it is built. The clock and the save dialog are ready by
  // then because member initialisers run before this body, and the database because the base class
  // comes first.
  GstFilingScreenTest() {
    std::vector<ProviderOverride> overrides = folder.overrides();
    overrides.push_back(clockProvider.overrideWithValue(clock));
    overrides.push_back(appDatabaseProvider.overrideWithValue(db));
    overrides.push_back(saveFileDialogProvider.overrideWithValue(saveDialog));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
  }
  // The order matters: the screen was built on the container, so it goes first. settle() then lets
  // queued events run while the container is still alive, and only after that is the container
  // dropped.
  ~GstFilingScreenTest() override {
    screen.reset();
    settle();
    container.reset();
  }

  // The register's own days, as the periods are laid out.
  static QDateTime local(int month, int day, int hour) { return QDateTime(QDate(2025, month, day), QTime(hour, 0)); }

  // Waits for the profile to load before saving, so that the change is made to loaded values. The
  // text is handed on as given, in whatever case.
  void setShopGstin(const QString& gstin) {
    await(container->notifier(shopProfileProvider)->loaded());
    await(container->notifier(shopProfileProvider)->saveChanges({.taxId = gstin}));
  }
  // When a test opens twice, the new screen is built before the assignment destroys the old one,
  // so both exist for a moment. Routes the screen asks for are only noted in pushed.
  void open() {
    screen = std::make_unique<GstFilingScreen>(*container, [this](const QString& to) { pushed << to; });
    screen->resize(1200, 900);
    screen->show();
    SnackBarMessenger::install(screen.get(), clock);
    settleFigures();
  }
  void settleFigures() { ASSERT_EVENTUALLY(!screen->computing()); }

  GstSettingsCard* card() const { return screen->settingsCard(); }
  // The value labels share one object name, so the "figure" property tells them apart; the first
  // match wins. A missing figure gives a text that names it, and the failed comparison then shows
  // what was looked for.
  QString figure(const QString& label) const {
    for (QLabel* value : screen->findChildren<QLabel*>(QStringLiteral("gstFigure"))) {
      if (value->property("figure").toString() == label) return value->text();
    }
    return QStringLiteral("(no figure %1)").arg(label);
  }
  // findChildren returns hidden labels too, so an empty list means that no such label exists, not
  // just that none is in view.
  QStringList texts(const char* name) const {
    QStringList shown;
    for (QLabel* label : screen->findChildren<QLabel*>(QString::fromLatin1(name))) shown << label->text();
    return shown;
  }
  QStringList periodLabels() const {
    QStringList labels;
    for (int i = 0; i < screen->periodBox()->count(); ++i) labels << screen->periodBox()->itemText(i);
    return labels;
  }
  // Expected amounts go through the app's own formatter, so the tests do not depend on the
  // currency symbol or the digit grouping.
  QString total(const char* amount) const {
    return container->read(currencyFormatterProvider).format(Money::parse(amount)->rupees(), true);
  }
  static QStringList snackBarTexts() {
    QPointer<SnackBarMessenger>& messenger = scaffoldMessengerKey();
    if (!messenger || !messenger->current() || !messenger->current()->isVisible()) return {};
    return {messenger->current()->message()};
  }
  // The dialog is a window of its own and is looked for among the top-level widgets. One that has
  // closed but is not yet deleted counts as gone, which the waits for nullptr rely on.
  static GstPrefixDialog* prefixDialog() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<GstPrefixDialog*>(window); dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
  }

  // Mid-May makes April the previous month, the one chosen at the start, which is why most sales
  // here lie in April.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime(QDate(2025, 5, 15), QTime(10, 0)));
  std::shared_ptr<ScriptedSaveDialog> saveDialog = std::make_shared<ScriptedSaveDialog>();
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<GstFilingScreen> screen;
  QStringList pushed;
};

// Index 0 is the running month, index 1 the previous one and index 12 the quarter that holds
// today. The second date crosses a year: on 10 January 2026 the previous month is December 2025.
TEST_F(GstFilingScreenTest, OffersTwelveMonthsAndFourQuartersWithThePreviousMonthChosen) {
  const struct {
    QDate today;
    QStringList labels;
  } cases[] = {
      {QDate(2025, 5, 15),
       {"May 2025", "April 2025", "March 2025", "February 2025", "January 2025", "December 2024", "November 2024",
        "October 2024", "September 2024", "August 2024", "July 2024", "June 2024", "Quarter Apr–Jun 2025",
        "Quarter Jan–Mar 2025", "Quarter Oct–Dec 2024", "Quarter Jul–Sep 2024"}},
      {QDate(2026, 1, 10),
       {"January 2026", "December 2025", "November 2025", "October 2025", "September 2025", "August 2025",
        "July 2025", "June 2025", "May 2025", "April 2025", "March 2025", "February 2025", "Quarter Jan–Mar 2026",
        "Quarter Oct–Dec 2025", "Quarter Jul–Sep 2025", "Quarter Apr–Jun 2025"}},
  };
  for (const auto& period : cases) {
    clock->setNow(QDateTime(period.today, QTime(10, 0)));
    open();
    EXPECT_EQ(periodLabels(), period.labels) << period.today.toString().toStdString();
    EXPECT_EQ(screen->periodBox()->currentText(), period.labels[1]);
    EXPECT_EQ(screen->period().range.from(), QDate(period.today.addMonths(-1).year(), period.today.addMonths(-1).month(), 1).startOfDay());
    EXPECT_EQ(screen->period().range.to(), QDate(period.today.year(), period.today.month(), 1).startOfDay());
  }
  // A quarter runs to midnight after its third month.
  EXPECT_EQ(screen->periods()[12].range.from(), QDate(2026, 1, 1).startOfDay());
  EXPECT_EQ(screen->periods()[12].range.to(), QDate(2026, 4, 1).startOfDay());
}

// 118 at 18 % is 100 taxable with 9 + 9 tax, and 105 at 5 % to Karnataka is 100 with 5 integrated
// tax. That makes 200 taxable and 23 tax. The untaxed 50 is shown under Value instead, and the
// voided 70 only in the cancelled count.
TEST_F(GstFilingScreenTest, ShowsThePeriodsFiguresAndSavesItsWorkbook) {
  setShopGstin(kTamilShop.toLower());
  addSale({.at = local(4, 3, 10), .lines = {{.total = 118, .taxPercent = 18, .hsn = QStringLiteral("2106")}}});
  addSale({.at = local(4, 9, 12),
           .lines = {{.total = 105, .taxPercent = 5, .hsn = QStringLiteral("1006")}},
           .placeOfSupply = QStringLiteral("29")});
  addSale({.at = local(4, 20, 18), .lines = {{.total = 50, .hsn = QStringLiteral("0701")}}});
  addSale({.at = local(4, 21, 18), .lines = {{.total = 70}}, .voided = true});
  addSale({.at = local(5, 2, 9), .lines = {{.total = 999, .taxPercent = 18}}});  // May: not in April
  open();

  EXPECT_EQ(figure(QStringLiteral("Taxable value")), total("200.00"));
  EXPECT_EQ(figure(QStringLiteral("Integrated tax (IGST)")), total("5.00"));
  EXPECT_EQ(figure(QStringLiteral("Central tax (CGST)")), total("9.00"));
  EXPECT_EQ(figure(QStringLiteral("State/UT tax (SGST)")), total("9.00"));
  EXPECT_EQ(figure(QStringLiteral("Total tax")), total("23.00"));
  EXPECT_EQ(figure(QStringLiteral("Value")), total("50.00"));
  EXPECT_EQ(figure(QStringLiteral("29-Karnataka")), total("100.00") + QStringLiteral(" • IGST ") + total("5.00"));
  EXPECT_EQ(figure(QStringLiteral("Invoices in period")), QStringLiteral("3"));
  EXPECT_EQ(figure(QStringLiteral("Cancelled (voided)")), QStringLiteral("1"));
  EXPECT_EQ(figure(QStringLiteral("B2B invoice lines (4A)")), QStringLiteral("0"));
  // The groups go by place and rate: 33 at 18 %, 29 at 5 % and 33 at 0 %.
  EXPECT_EQ(figure(QStringLiteral("B2C small groups (7)")), QStringLiteral("3"));
  EXPECT_EQ(figure(QStringLiteral("HSN rows")), QStringLiteral("3"));
  EXPECT_THAT(texts("gstWarningText"), ::testing::ElementsAre());
  EXPECT_THAT(texts("gstFilingGstinNote"),
              ::testing::ElementsAre(QStringLiteral("Check the file with your accountant or the GST offline tool before "
                                                    "uploading. Shop GSTIN: ") +
                                     kTamilShop.toLower()));
  // The profile holds the GSTIN in lower case: the note shows it as saved, the file name has it in
  // capitals.
  EXPECT_EQ(screen->suggestedFileName(), kTamilShop + QStringLiteral("_GSTR1_042025.xlsx"));
  EXPECT_TRUE(clippedTexts(screen.get()).empty());
  screen->resize(700, 900);  // a new width lays the page out again and reads nothing
  settle();
  EXPECT_FALSE(screen->computing());

  // The quarter April to June, picked with the keys (each step a new computation; the last one is shown).
  screen->periodBox()->setFocus();
  // End goes to the last of the 16 entries, index 15, and three steps up reach index 12.
  QTest::keyClick(screen->periodBox(), Qt::Key_End);
  QTest::keyClick(screen->periodBox(), Qt::Key_Up);
  QTest::keyClick(screen->periodBox(), Qt::Key_Up);
  QTest::keyClick(screen->periodBox(), Qt::Key_Up);
  EXPECT_EQ(screen->periodBox()->currentText(), QStringLiteral("Quarter Apr–Jun 2025"));
  settleFigures();
  // April's three invoices and the one of 2 May.
  EXPECT_EQ(figure(QStringLiteral("Invoices in period")), QStringLiteral("4"));
  // The name carries the first month of the period, so this quarter and April alone get the same
  // one.
  EXPECT_EQ(screen->suggestedFileName(), kTamilShop + QStringLiteral("_GSTR1_042025.xlsx"));

  // The answer has no extension; the export adds .xlsx, and the workbook is opened under that name
  // below.
  saveDialog->answer = folder.path() + QStringLiteral("/q1");
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("gstExportGstr1")), Qt::LeftButton);
  // The confirmation, not the file: the file is there a moment before the screen takes a new export.
  ASSERT_EVENTUALLY(scaffoldMessengerKey() && scaffoldMessengerKey()->current() &&
                    scaffoldMessengerKey()->current()->message().startsWith(QStringLiteral("Saved to ")));
  EXPECT_EQ(saveDialog->askedTitle, QStringLiteral("Save GSTR-1 workbook"));
  EXPECT_EQ(saveDialog->askedName, kTamilShop + QStringLiteral("_GSTR1_042025.xlsx"));
  QFile workbook(saveDialog->answer + QStringLiteral(".xlsx"));
  ASSERT_TRUE(workbook.open(QIODevice::ReadOnly));
  // An .xlsx file is a ZIP archive, which begins with the letters PK.
  EXPECT_TRUE(workbook.read(2) == "PK");

  // The folder "gone" does not exist, so the file cannot be written. The wait below asks for the
  // failure text, because the message of the first export may still be up.
  saveDialog->answer = folder.path() + QStringLiteral("/gone/q1.xlsx");
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("gstExportGstr1")), Qt::LeftButton);
  ASSERT_EVENTUALLY(scaffoldMessengerKey() && scaffoldMessengerKey()->current() &&
                    scaffoldMessengerKey()->current()->message().startsWith(QStringLiteral("Export failed: ")));
}

TEST_F(GstFilingScreenTest, WithoutAGstinItWarnsLeadsToTheProfileAndTakesTheChosenState) {
  // 105 at 5 % is 100 taxable and 5 tax. While no shop state is known the tax is split 2.50 and
  // 2.50 in spite of place 29; with state 33 chosen it becomes 5.00 integrated tax.
  addSale({.at = local(4, 9, 12), .lines = {{.total = 105, .taxPercent = 5}}, .placeOfSupply = QStringLiteral("29")});
  open();
  EXPECT_EQ(screen->suggestedFileName(), QStringLiteral("GSTR1_GSTR1_042025.xlsx"));
  ASSERT_THAT(texts("gstWarningText"),
              ::testing::Contains(QStringLiteral("Shop GSTIN is missing or invalid — add it in Shop Profile before filing.")));
  // No shop state: every sale is within the state.
  EXPECT_EQ(figure(QStringLiteral("Central tax (CGST)")), total("2.50"));
  // The warning's button and the card's Add button lead to the same page, so the route is expected
  // twice.
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("gstWarningFix")), Qt::LeftButton);
  EXPECT_EQ(card()->gstinTitle()->text(), QStringLiteral("Shop GSTIN not set"));
  EXPECT_EQ(card()->gstinButton()->text(), QStringLiteral("Add"));
  QTest::mouseClick(card()->gstinButton(), Qt::LeftButton);
  EXPECT_EQ(pushed, (QStringList{QStringLiteral("/shop-profile"), QStringLiteral("/shop-profile")}));

  // Tamil Nadu chosen with the keys: the sale to Karnataka is now between states, and the figures say so.
  ASSERT_TRUE(card()->stateRow()->isVisible());
  EXPECT_EQ(card()->stateBox()->currentIndex(), -1);
  card()->stateBox()->setFocus();
  // Keys typed in quick succession form one search text, so the box ends on the entry that begins
  // with 33.
  QTest::keyClicks(card()->stateBox(), QStringLiteral("33"));
  EXPECT_EQ(card()->stateBox()->currentText(), QStringLiteral("33 - Tamil Nadu"));
  EXPECT_EQ(container->read(gstShopStateProvider), QStringLiteral("33"));
  // Asked before settling: if the computation were not running yet, settleFigures() would return
  // at once and the old figures would be read.
  EXPECT_TRUE(screen->computing());
  settleFigures();
  EXPECT_EQ(figure(QStringLiteral("Integrated tax (IGST)")), total("5.00"));
  EXPECT_EQ(figure(QStringLiteral("29-Karnataka")), total("100.00") + QStringLiteral(" • IGST ") + total("5.00"));

  // A GSTIN added in the profile shows at once, and the figures are worked out again: the warning goes.
  setShopGstin(kTamilShop);
  EXPECT_TRUE(screen->computing());
  settleFigures();
  // Only this warning has to be gone; the sale's line has no HSN code, which is warned of
  // separately.
  EXPECT_THAT(texts("gstWarningText"), ::testing::Not(::testing::Contains(QStringLiteral(
                                           "Shop GSTIN is missing or invalid — add it in Shop Profile before filing."))));
  EXPECT_FALSE(card()->stateRow()->isVisible());
  EXPECT_EQ(card()->gstinTitle()->text(), QStringLiteral("Shop GSTIN ") + kTamilShop);
  EXPECT_EQ(card()->gstinLine()->text(), QStringLiteral("State 33-Tamil Nadu"));
  EXPECT_EQ(card()->gstinButton()->text(), QStringLiteral("Edit"));
  EXPECT_TRUE(texts("gstFilingGstinNote").value(0).endsWith(QStringLiteral("Shop GSTIN: ") + kTamilShop));
}

TEST_F(GstFilingScreenTest, AFailedComputationSaysSoInPlaceOfTheFigures) {
  open();
  // The table is dropped after the first computation is done, so the failure belongs to the one
  // the Up key starts by going from April to May.
  exec(QStringLiteral("DROP TABLE sales_returns"));
  screen->periodBox()->setFocus();
  QTest::keyClick(screen->periodBox(), Qt::Key_Up);
  settleFigures();
  EXPECT_EQ(screen->results(), GstFilingScreen::Results::failed);
  EXPECT_TRUE(texts("gstFilingError").value(0).startsWith(QStringLiteral("Could not compute: ")))
      << texts("gstFilingError").value(0).toStdString();
  // The button must not exist at all, as findChild would also find a hidden one.
  EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("gstExportGstr1")), nullptr);
}

TEST_F(GstFilingScreenTest, TheSwitchTurnsInvoicingOnAndThePrefixTakesOnlyWhatInvoiceNumbersCanHold) {
  open();
  SwitchTile* invoicing = card()->invoicingSwitch();
  EXPECT_FALSE(invoicing->isChecked());
  EXPECT_FALSE(card()->prefixTile()->isVisible());
  EXPECT_EQ(invoicing->subtitle(),
            QStringLiteral("Numbers bills as INV/2025-26/0001 (restarts every 1 April), numbers returns as credit "
                           "notes, and shows CGST + SGST or IGST on receipts."));
  QTest::mouseClick(invoicing->toggle(), Qt::LeftButton);
  EXPECT_TRUE(container->read(gstInvoicingEnabledProvider));
  ASSERT_TRUE(card()->prefixTile()->isVisible());
  EXPECT_EQ(card()->prefixLine()->text(), QStringLiteral("INV/2025-26/0001"));

  // The cases build on each other: TN1 in the second and third is what the first one stored. IN-V
  // has four characters too, but its hyphen lets the dialog close without a message, unlike the
  // long prefix after the loop.
  const struct {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"  tn1 ", "TN1"},   // trimmed and in capitals
      {"IN-V", "TN1"},     // other characters: nothing changes
      {"", "TN1"},         // a cleared field: nothing changes
      {"ab1", "AB1"},      // three fit the year's last number: AB1/2526/9999999
  };
  for (const auto& attempt : cases) {
    QTest::mouseClick(card()->prefixButton(), Qt::LeftButton);
    ASSERT_EVENTUALLY(prefixDialog() != nullptr);
    GstPrefixDialog* dialog = prefixDialog();
    // The field opens with the present prefix, so it is emptied before typing.
    QTest::keyClick(dialog->field(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(dialog->field(), Qt::Key_Backspace);
    QTest::keyClicks(dialog->field(), QString::fromLatin1(attempt.typed));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    ASSERT_EVENTUALLY(prefixDialog() == nullptr);
    ASSERT_EVENTUALLY_EQ(container->read(gstInvoicePrefixProvider), QString::fromLatin1(attempt.stored));
    EXPECT_THAT(snackBarTexts(), ::testing::ElementsAre()) << attempt.typed;
  }
  // This form already fills the 16 characters: 3 + 1 + 7 + 1 + 4.
  EXPECT_EQ(card()->prefixLine()->text(), QStringLiteral("AB1/2025-26/0001"));

  // Four would make the year's last number 17 characters: the dialog stays, says why, and Cancel keeps the prefix.
  QTest::mouseClick(card()->prefixButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(prefixDialog() != nullptr);
  GstPrefixDialog* dialog = prefixDialog();
  EXPECT_EQ(dialog->field()->text(), QStringLiteral("AB1"));
  // End puts the cursor behind AB1 and drops any selection, so the d is appended and not typed
  // over the old prefix.
  QTest::keyClick(dialog->field(), Qt::Key_End);
  QTest::keyClicks(dialog->field(), QStringLiteral("d"));
  QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
  // Gives a closing dialog time to go; the same dialog must still be up afterwards.
  settle();
  ASSERT_EQ(prefixDialog(), dialog);
  EXPECT_TRUE(dialog->problemLabel()->isVisible());
  EXPECT_EQ(dialog->problemLabel()->text(),
            QStringLiteral("The invoice prefix can be at most 3 characters: a GST invoice number has at most 16"));
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("gstPrefixCancel")), Qt::LeftButton);
  ASSERT_EVENTUALLY(prefixDialog() == nullptr);
  EXPECT_EQ(container->read(gstInvoicePrefixProvider), QStringLiteral("AB1"));

  QTest::mouseClick(invoicing->toggle(), Qt::LeftButton);
  EXPECT_FALSE(container->read(gstInvoicingEnabledProvider));
  EXPECT_FALSE(card()->prefixTile()->isVisible());
}

}  // namespace
}  // namespace morvado::testing
