/*
 * Drives the download menu of the reports screen and checks what each entry shows or writes. A
 * test adds bills, opens the screen, picks an entry and answers the scripted save dialog, then
 * reads the saved file or the snack bar. Exports finish after the click returns, so the tests wait
 * for the dialog count, the file or the message before they check anything. The amounts are chosen
 * so that a voided, archived or out-of-range bill handled wrongly changes a figure.
 */
#include "features/reports/presentation/bill_pdf_picker_dialog.h"
#include "features/reports/presentation/z_report_dialog.h"
#include "reports/reports_screen_fixture.h"
#include "reports/workbook_reading.h"

#include <gmock/gmock.h>

#include <QPushButton>
#include <QRadioButton>

namespace morvado::testing {
namespace {

// Adds to the fixture the steps of an export: the dates expected in file names, a menu choice with
// its save dialog answered, and a click on a preset chip.
class ReportsExportMenuTest : public ReportsScreenFixture {
 protected:
  // The days the screen opens on: the date 30 days ago to today.
  QString stamp() const {
    // With today at 31 March 2025 this gives 20250301_20250331.
    return today().addDays(-30).toString(QStringLiteral("yyyyMMdd")) + u'_' + today().toString(QStringLiteral("yyyyMMdd"));
  }
  // The number is the total of save dialogs asked since the test began, not the number of new
  // ones.
  void waitForSave(int questions) {
    ASSERT_EVENTUALLY(saveDialog->asked == questions);
  }
  // An empty file name leaves the answer empty, which is how these tests cancel the dialog. The
  // answer is set and the count read before the click, because the click may already ask the
  // dialog.
  void chooseAndSaveAs(const QString& entry, const QString& file) {
    saveDialog->answer = file.isEmpty() ? QString() : savePath(file);
    const int before = saveDialog->asked;
    chooseInDownloadMenu(entry);
    waitForSave(before + 1);
  }
  void clickChip(const char* label) {
    for (auto* chip : screen->findChildren<QPushButton*>(QStringLiteral("reportsPreset"))) {
      if (chip->text() == QString::fromUtf8(label)) click(chip);
    }
  }
};

// The range takes in the bill of 30 days ago at 8:00 and leaves out the one at 23:59 the day
// before. Gross sales are 100.15 + 49.90 + 40 = 190.05, with the archived bill in and the voided
// one out.
TEST_F(ReportsExportMenuTest, ZReportCountsTheWholeDaysToThePaisa) {
  addSale({.at = local(30, 8), .lines = {{.name = "Tea", .total = 100.15}}});  // first day, before the time of opening
  addSale({.at = local(2, 12), .lines = {{.name = "Rice", .total = 49.90}}, .modified = true});
  addSale({.at = local(1, 12), .lines = {{.name = "Dal", .total = 40}}, .paymentMode = "UPI", .archived = true});
  addSale({.at = local(0, 9), .lines = {{.name = "Cake", .total = 999}}, .voided = true, .modified = true});
  addSale({.at = local(31, 23, 59), .lines = {{.name = "Old", .total = 500}}, .paymentMode = "Card"});
  open();

  chooseInDownloadMenu(QStringLiteral("Z-report (register)"));
  ZReportDialog* z = waitForDialog<ZReportDialog>();
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->windowTitle(), QStringLiteral("Z-report (summary)"));
  const QString form = QStringLiteral("MMM d, yyyy");
  // The list must match in full, so a line for Card, used only by the bill before the range, would
  // fail it. Cash is 100.15 + 49.90 = 150.05. Modified bills are 2 because the voided Cake counts
  // there, though not among the 3 bills.
  EXPECT_THAT(z->lines(),
              ::testing::ElementsAre(today().addDays(-30).toString(form) + QStringLiteral(" → ") + today().toString(form),
                                     QStringLiteral("Bills: 3"), money("190.05") + QStringLiteral(" gross sales"),
                                     QStringLiteral("Modified bills: 2"), QStringLiteral("By payment mode"),
                                     QStringLiteral("Cash: 2 bills, ") + money("150.05"),
                                     QStringLiteral("UPI: 1 bills, ") + money("40.00")));
  // waitForDialog takes the first visible dialog of the type, so this one has to be gone before
  // the next is looked for.
  z->close();

  // Today: only the voided bill, which was modified before it was voided.
  clickChip("Today");
  chooseInDownloadMenu(QStringLiteral("Z-report (register)"));
  ZReportDialog* todays = waitForDialog<ZReportDialog>();
  ASSERT_NE(todays, nullptr);
  // With no bill left to total, the payment mode heading stays and nothing follows it.
  EXPECT_THAT(todays->lines(),
              ::testing::ElementsAre(today().toString(form) + QStringLiteral(" → ") + today().toString(form),
                                     QStringLiteral("Bills: 0"), money("0.00") + QStringLiteral(" gross sales"),
                                     QStringLiteral("Modified bills: 1"), QStringLiteral("By payment mode")));
  todays->close();

  // A report that cannot be read says so instead of showing nothing.
  exec(QStringLiteral("ALTER TABLE archived_bills RENAME TO archived_bills_gone"));
  chooseInDownloadMenu(QStringLiteral("Z-report (register)"));
  ASSERT_EVENTUALLY(snackBarText().startsWith(QStringLiteral("Z-report failed: ")));
  // Both earlier dialogs were closed above, so any Z-report found here would come from the failed
  // read.
  EXPECT_EQ(shownDialog<ZReportDialog>(), nullptr);
}

TEST_F(ReportsExportMenuTest, GstFilesAndDailySalesCoverTheWholeDaysShown) {
  // The total includes tax: 105 at 5% is 100 taxable and 5 tax, the figures expected in the GST
  // files below.
  addSale({.at = local(30, 8), .lines = {{.name = "Tea", .total = 105, .taxPercent = 5, .hsn = QStringLiteral("0902")}},
           .tax = 5});
  addSale({.at = local(0, 9), .lines = {{.name = "Rice", .total = 200.10, .hsn = QStringLiteral("1006")}},
           .paymentMode = "UPI"});
  addSale({.at = local(0, 9, 30), .lines = {{.name = "Cake", .total = 999, .hsn = QStringLiteral("1905")}}, .voided = true});
  open();

  // The name is given without an extension, and the file is expected as daily.csv.
  chooseAndSaveAs(QStringLiteral("Daily sales CSV"), QStringLiteral("daily"));
  EXPECT_EQ(saveDialog->askedTitle, QStringLiteral("Save daily sales CSV"));
  EXPECT_EQ(saveDialog->askedName, QStringLiteral("daily_sales_") + stamp() + QStringLiteral(".csv"));
  ASSERT_EVENTUALLY(QFile::exists(savePath(QStringLiteral("daily.csv"))));
  const QString daily = QString::fromUtf8(fileBytes(savePath(QStringLiteral("daily.csv"))));
  QStringList lines = daily.split(u'\n');
  EXPECT_EQ(lines.takeLast(), QString());  // the last line ends in a line feed too
  // One header line and 31 days, both ends of the range included.
  ASSERT_EQ(lines.size(), 32);
  EXPECT_EQ(lines[0], QStringLiteral("date,revenue"));
  EXPECT_EQ(lines[1], today().addDays(-30).toString(Qt::ISODate) + QStringLiteral(",105.00"));
  // A day without sales keeps its line, with 0.00.
  EXPECT_EQ(lines[2], today().addDays(-29).toString(Qt::ISODate) + QStringLiteral(",0.00"));
  EXPECT_EQ(lines[31], today().toString(Qt::ISODate) + QStringLiteral(",200.10"));
  // The message may come after the file already exists, so it gets a wait of its own.
  ASSERT_EVENTUALLY_EQ(snackBarText(),
                       QStringLiteral("Saved to ") + QDir::toNativeSeparators(savePath(QStringLiteral("daily.csv"))));

  const QString base = QStringLiteral("gst_hsn_") + stamp();
  chooseAndSaveAs(QStringLiteral("GST / HSN CSV"), QStringLiteral("gst.csv"));
  EXPECT_EQ(saveDialog->askedTitle, QStringLiteral("Save GST / HSN CSV"));
  EXPECT_EQ(saveDialog->askedName, base + QStringLiteral(".csv"));
  ASSERT_EVENTUALLY(QFile::exists(savePath(QStringLiteral("gst.csv"))));
  const QByteArray gstCsv = fileBytes(savePath(QStringLiteral("gst.csv")));
  // Compared byte for byte: lines are parted by CRLF with none after the last, 1006 stands before
  // 0902, and the voided 1905 has no row.
  EXPECT_EQ(gstCsv, QByteArray("HSN_SAC,Tax_Rate_Pct,Quantity,Taxable_Value,Tax_Amount_Calculated,Line_Total_Inclusive\r\n"
                               "1006,0.00,1,200.10,0.00,200.10\r\n"
                               "0902,5.00,1,100.00,5.00,105.00"));

  chooseAndSaveAs(QStringLiteral("GST / HSN Excel (.xlsx)"), QStringLiteral("gst.xlsx"));
  EXPECT_EQ(saveDialog->askedTitle, QStringLiteral("Save GST / HSN Excel"));
  EXPECT_EQ(saveDialog->askedName, base + QStringLiteral(".xlsx"));
  ASSERT_EVENTUALLY(QFile::exists(savePath(QStringLiteral("gst.xlsx"))));
  const nlohmann::json book = readWorkbook(fileBytes(savePath(QStringLiteral("gst.xlsx"))));
  ASSERT_EQ(book.size(), 1u);
  EXPECT_EQ(book[0]["name"], "GST_HSN");
  EXPECT_EQ(book[0]["cells"]["A1"]["value"], "HSN_SAC");
  // The code is text in the sheet, while the amounts below are numbers: D2 is the taxable value of
  // 1006, and E3 the tax of 0902.
  EXPECT_EQ(book[0]["cells"]["A2"]["value"], "1006");
  EXPECT_EQ(book[0]["cells"]["D2"]["value"], 200.1);
  EXPECT_EQ(book[0]["cells"]["E3"]["value"], 5.0);
  EXPECT_EQ(book[0]["maxRow"], 3);

  chooseAndSaveAs(QStringLiteral("Download GST pack (CSV + Excel)"), QStringLiteral("pack.zip"));
  EXPECT_EQ(saveDialog->askedTitle, QStringLiteral("Save GST pack (CSV + Excel)"));
  EXPECT_EQ(saveDialog->askedName, base + QStringLiteral("_pack.zip"));
  ASSERT_EVENTUALLY(QFile::exists(savePath(QStringLiteral("pack.zip"))));
  const QString pack = savePath(QStringLiteral("pack.zip"));
  // The entries carry the plain base name; only the archive itself has _pack in its name.
  EXPECT_THAT(zipEntries(pack), ::testing::ElementsAre(base + QStringLiteral(".csv"), base + QStringLiteral(".xlsx")));
  EXPECT_EQ(zipEntry(pack, base + QStringLiteral(".csv")), gstCsv);
  // The CSV in the pack must equal the single export in its bytes, the workbook in what is read
  // from it.
  EXPECT_EQ(readWorkbook(zipEntry(pack, base + QStringLiteral(".xlsx"))), book);
}

TEST_F(ReportsExportMenuTest, AFailedExportSaysWhyAndACancelledOneWritesNothing) {
  addSale({.at = local(0, 9), .lines = {{.name = "Rice", .total = 200.10, .hsn = QStringLiteral("1006")}}});
  open();
  // The Excel export has a prefix of its own; the other three entries share one.
  const struct {
    const char* entry;
    const char* prefix;
  } exportsOfTheMenu[] = {{"GST / HSN CSV", "Export failed: "},
                          {"GST / HSN Excel (.xlsx)", "Excel export failed: "},
                          {"Download GST pack (CSV + Excel)", "Export failed: "},
                          {"Daily sales CSV", "Export failed: "}};
  for (const auto& entry : exportsOfTheMenu) {
    chooseAndSaveAs(QString::fromUtf8(entry.entry), QString());
  }
  // Lets queued work run, so that a late file or message would show up in the two checks below.
  QApplication::processEvents();
  EXPECT_TRUE(exportedFiles().isEmpty()) << exportedFiles().join(u',').toStdString();
  EXPECT_EQ(snackBarText(), QString());

  for (const auto& entry : exportsOfTheMenu) {
    // The folder is never created, so the dialog returns a path that cannot be written.
    chooseAndSaveAs(QString::fromUtf8(entry.entry), QStringLiteral("no such folder/file"));
    ASSERT_EVENTUALLY(snackBarText().startsWith(QString::fromUtf8(entry.prefix) + QStringLiteral("Could not write")))
        << entry.entry << ": " << snackBarText().toStdString();
    // Three entries share a prefix, so a message left standing would satisfy the wait of the next
    // entry.
    scaffoldMessengerKey()->hideCurrent();
  }
  EXPECT_TRUE(exportedFiles().isEmpty()) << exportedFiles().join(u',').toStdString();
}

// Without bills the menu entry answers with a message and opens no picker.
TEST_F(ReportsExportMenuTest, BillPdfOffersTheNewestFortyThenOlderOnesAndSavesTheInvoice) {
  open();
  chooseInDownloadMenu(QStringLiteral("Bill PDF…"));
  ASSERT_EVENTUALLY_EQ(snackBarText(), QStringLiteral("No bills to export"));
  EXPECT_EQ(shownDialog<BillPdfPickerDialog>(), nullptr);

  // Forty bills a minute apart, from 8:00 to 8:39 yesterday. With the voided one of today there
  // are 41, one more than the picker loads at first.
  for (int i = 0; i < 40; ++i) addSale({.at = local(1, 8).addSecs(i * 60), .lines = {{.name = "Tea", .total = 40}}});
  const std::int64_t voided =
      addSale({.at = local(0, 9), .lines = {{.name = "Cake", .quantity = 2, .total = 239.50}}, .voided = true});
  chooseInDownloadMenu(QStringLiteral("Bill PDF…"));
  BillPdfPickerDialog* picker = waitForDialog<BillPdfPickerDialog>();
  ASSERT_NE(picker, nullptr);
  QList<QRadioButton*> choices = picker->findChildren<QRadioButton*>(QStringLiteral("billPdfChoice"));
  ASSERT_EQ(choices.size(), 40);
  // 239.50 is 240 in whole rupees; a voided bill is named as one.
  EXPECT_EQ(choices[0]->text(),
            QStringLiteral("#%1 · %2 · 240 · VOID").arg(voided).arg(today().toString(QStringLiteral("MMM d"))));
  // Bill 40 is the latest of yesterday's, from 8:39, so it follows today's bill.
  EXPECT_EQ(choices[1]->text(), QStringLiteral("#40 · %1 · 40").arg(today().addDays(-1).toString(QStringLiteral("MMM d"))));
  EXPECT_TRUE(choices[0]->isChecked());
  ASSERT_TRUE(picker->loadOlderButton()->isVisible());
  click(picker->loadOlderButton());
  // The last bill is loaded, so there is nothing older left to offer and the button goes.
  ASSERT_EVENTUALLY(picker->loadedCount() == 41);
  EXPECT_FALSE(picker->loadOlderButton()->isVisible());

  saveDialog->answer = savePath(QStringLiteral("bill"));
  click(picker->downloadButton());
  // The first save dialog of this test, so the total is 1.
  waitForSave(1);
  EXPECT_EQ(saveDialog->askedTitle, QStringLiteral("Save bill PDF"));
  // The first choice, checked when the picker opened, is still the one saved after older bills
  // were loaded.
  EXPECT_EQ(saveDialog->askedName, QStringLiteral("invoice_%1.pdf").arg(voided));
  ASSERT_EVENTUALLY(QFile::exists(savePath(QStringLiteral("bill.pdf"))));
  EXPECT_TRUE(fileBytes(savePath(QStringLiteral("bill.pdf"))).startsWith("%PDF"));
}

}  // namespace
}  // namespace morvado::testing
