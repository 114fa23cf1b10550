#include "features/reports/presentation/custom_report_export_dialog.h"
#include "reports/reports_screen_fixture.h"

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace morvado::testing {
namespace {

class CustomExportDialogTest : public ReportsScreenFixture {
 protected:
  // Opens the reports screen first, as the dialog is reached through its download menu. Callers
  // assert the result is not null before using it.
  CustomReportExportDialog* openDialog() {
    open();
    chooseInDownloadMenu(QStringLiteral("Custom export…"));
    return waitForDialog<CustomReportExportDialog>();
  }
  // Labels come in the order findChildren walks the widgets, and the ElementsAre checks depend on
  // that order.
  static QStringList ticked(CustomReportExportDialog* dialog) {
    QStringList labels;
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
      if (box->isChecked()) labels << box->text();
    }
    return labels;
  }
  // Finds a box by object name, so "daily_sales" looks for customReport_daily_sales. The result is
  // null if no box has that name.
  static QCheckBox* box(CustomReportExportDialog* dialog, const char* fileBase) {
    return dialog->findChild<QCheckBox*>(QStringLiteral("customReport_") + QString::fromLatin1(fileBase));
  }
  // The range the dialog opens with, as file names write it: 30 days back through today. On 31
  // March 2025 that is 20250301_20250331.
  QString stamp() const {
    return today().addDays(-30).toString(QStringLiteral("yyyyMMdd")) + u'_' + today().toString(QStringLiteral("yyyyMMdd"));
  }
};

TEST_F(CustomExportDialogTest, OpensWithBillsAndDailySalesAndTicksWholeSections) {
  CustomReportExportDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  const QString form = QStringLiteral("MMM d, yyyy");
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("customExportRange"))->text(),
            today().addDays(-30).toString(form) + QStringLiteral(" → ") + today().toString(form));
  EXPECT_THAT(ticked(dialog), ::testing::ElementsAre(QStringLiteral("Bills"), QStringLiteral("Daily sales")));
  EXPECT_EQ(dialog->exportButton()->text(), QStringLiteral("Download 2 as ZIP"));

  click(box(dialog, "bills"));
  click(box(dialog, "daily_sales"));
  EXPECT_TRUE(ticked(dialog).isEmpty()) << ticked(dialog).join(u',').toStdString();
  // With nothing ticked the button has the same text as for one report, so only its disabled state
  // tells the two apart.
  EXPECT_EQ(dialog->exportButton()->text(), QStringLiteral("Download CSV"));
  EXPECT_FALSE(dialog->exportButton()->isEnabled());

  QPushButton* master = dialog->sectionToggle(1);
  EXPECT_EQ(master->text(), QStringLiteral("Select all"));
  click(master);
  EXPECT_THAT(ticked(dialog), ::testing::ElementsAre(QStringLiteral("Inventory"), QStringLiteral("Customers"),
                                                     QStringLiteral("Categories")));
  EXPECT_EQ(master->text(), QStringLiteral("Clear"));
  // A toggle reads Clear once its own section is fully ticked; the other section's toggle is not
  // affected.
  EXPECT_EQ(dialog->sectionToggle(0)->text(), QStringLiteral("Select all"));
  click(dialog->sectionToggle(0));
  // Seven reports in section 0 and three in section 1. Clearing section 1 below must therefore
  // leave seven.
  EXPECT_EQ(ticked(dialog).size(), 10);
  EXPECT_EQ(dialog->exportButton()->text(), QStringLiteral("Download 10 as ZIP"));
  click(master);
  EXPECT_EQ(ticked(dialog).size(), 7);
  click(dialog->sectionToggle(0));
  EXPECT_TRUE(ticked(dialog).isEmpty()) << ticked(dialog).join(u',').toStdString();

  // One master list alone: one CSV named after today, whatever the range.
  click(box(dialog, "inventory"));
  EXPECT_EQ(dialog->exportButton()->text(), QStringLiteral("Download CSV"));
  // Added while the dialog is already open and still expected in the file, so the data is read at
  // export time. The comma in the name makes the CSV quote that field.
  addItem({.name = "Basmati, 1kg", .stock = 12});
  // The answer has no suffix, yet the file is awaited as stock.csv: the export adds the ending
  // itself.
  saveDialog->answer = savePath(QStringLiteral("stock"));
  click(dialog->exportButton());
  ASSERT_EVENTUALLY(saveDialog->asked == 1);
  EXPECT_EQ(saveDialog->askedTitle, QStringLiteral("Save custom report"));
  EXPECT_EQ(saveDialog->askedName,
            QStringLiteral("inventory_") + today().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".csv"));
  ASSERT_EVENTUALLY(QFile::exists(savePath(QStringLiteral("stock.csv"))));
  const QString inventory = QString::fromUtf8(fileBytes(savePath(QStringLiteral("stock.csv"))));
  EXPECT_TRUE(inventory.startsWith(QStringLiteral("Name,Code,Category,Price,Stock,")));
  EXPECT_TRUE(inventory.contains(QStringLiteral("\"Basmati, 1kg\",,Uncategorized,10.00,12,no,")));
  ASSERT_EVENTUALLY(shownDialog<CustomReportExportDialog>() == nullptr);
}

TEST_F(CustomExportDialogTest, SeveralReportsGoIntoOneZipInTheirOrder) {
  // The two sales lie on the first and the last day of the default range, so both ends must be
  // included.
  addSale({.at = local(30, 8), .lines = {{.name = "Tea", .total = 100.15}}});
  addSale({.at = local(0, 9), .lines = {{.name = "Cake", .total = 999}}, .voided = true});
  CustomReportExportDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  saveDialog->answer = savePath(QStringLiteral("reports"));
  click(dialog->exportButton());
  ASSERT_EVENTUALLY(saveDialog->asked == 1);
  EXPECT_EQ(saveDialog->askedTitle, QStringLiteral("Save custom reports (2 files)"));
  EXPECT_EQ(saveDialog->askedName, QStringLiteral("custom_reports_") + stamp() + QStringLiteral(".zip"));
  const QString zip = savePath(QStringLiteral("reports.zip"));
  ASSERT_EVENTUALLY(QFile::exists(zip));
  const QString bills = QStringLiteral("bills_") + stamp() + QStringLiteral(".csv");
  const QString daily = QStringLiteral("daily_sales_") + stamp() + QStringLiteral(".csv");
  EXPECT_THAT(zipEntries(zip), ::testing::ElementsAre(bills, daily));
  const QStringList billRows = QString::fromUtf8(zipEntry(zip, bills)).split(QStringLiteral("\r\n"));
  // A header and two bills, with no line break after the last row, which would give a fourth,
  // empty part. The newer bill comes first, so row 1 is the voided one.
  ASSERT_EQ(billRows.size(), 3);
  EXPECT_TRUE(billRows[1].startsWith(QStringLiteral("2,2,"))) << billRows[1].toStdString();
  EXPECT_TRUE(billRows[1].contains(QStringLiteral(",999.00,"))) << billRows[1].toStdString();
  EXPECT_TRUE(billRows[1].contains(QStringLiteral(",VOID,"))) << billRows[1].toStdString();
  // The voided bill's total is in no sales figure.
  EXPECT_EQ(QString::fromUtf8(zipEntry(zip, daily)),
            QStringLiteral("Date,Revenue\r\n") + today().addDays(-30).toString(Qt::ISODate) + QStringLiteral(",100.15"));
  ASSERT_EVENTUALLY(shownDialog<CustomReportExportDialog>() == nullptr);
}

TEST_F(CustomExportDialogTest, AFailedExportKeepsTheChoiceAndACancelledSaveClosesWithoutAFile) {
  CustomReportExportDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  // A third report makes the choice differ from the default two, so a dialog that had reset itself
  // would be noticed.
  click(box(dialog, "customers"));
  // The folder does not exist, so writing the file fails after the save dialog has been answered.
  saveDialog->answer = savePath(QStringLiteral("no such folder/reports"));
  click(dialog->exportButton());
  ASSERT_EVENTUALLY(snackBarText().startsWith(QStringLiteral("Export failed: Could not write")));
  // The message can appear before the dialog has finished its export, so the controls are checked
  // only after this wait.
  ASSERT_EVENTUALLY(!dialog->exporting());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->exportButton()->isEnabled());
  EXPECT_TRUE(box(dialog, "customers")->isEnabled());
  EXPECT_THAT(ticked(dialog), ::testing::ElementsAre(QStringLiteral("Bills"), QStringLiteral("Daily sales"),
                                                     QStringLiteral("Customers")));
  EXPECT_EQ(dialog->exportButton()->text(), QStringLiteral("Download 3 as ZIP"));

  // An empty answer stands for a cancelled save dialog. It closes the export dialog, unlike the
  // failure above, which keeps it open.
  saveDialog->answer.clear();
  click(dialog->exportButton());
  ASSERT_EVENTUALLY(shownDialog<CustomReportExportDialog>() == nullptr);
  EXPECT_EQ(saveDialog->asked, 2);
  // Neither attempt may leave a file behind, not even a partial one.
  EXPECT_TRUE(exportedFiles().isEmpty()) << exportedFiles().join(u',').toStdString();
}

}  // namespace
}  // namespace morvado::testing
