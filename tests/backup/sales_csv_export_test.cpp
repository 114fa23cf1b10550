// "Export sales CSV" of the billing settings' archive block: every bill ever
// recorded, live ones first and then the archived ones, voided bills too, in
// the file the owner chose, read back byte for byte.
#include "backup/many_bills_counted.h"
#include "core/database/app_database.h"
#include "core/widgets/save_file_dialog.h"
#include "features/billing/data/bill_archive_service.h"
#include "features/reports/data/sales_report_csv.h"
#include "features/backup/presentation/bill_archive_block.h"
#include "settings/settings_screen_fixture.h"
#include "support/scripted_save_dialog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// Formats in local time, so the expected rows follow the time zone of the machine running the
// test. Seconds are dropped.
QString localMinute(qint64 seconds) {
  return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

class SalesCsvExportTest : public ::testing::Test {
 protected:
  // Goes through the container's own database provider, so the rows land in the database the block
  // under test gets from the same container.
  void run(const QString& sql) {
    runTaskToCompletion(fixture.container.read(appDatabaseProvider)->customStatement(sql));
  }
  // A file that cannot be opened reads as empty, so a missing export shows up as a failed
  // comparison with the expected text.
  QByteArray fileAt(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Waits for the backup advice to appear, so a test does not click while the block is still
  // loading.
  BillArchiveBlock* showBlock() {
    auto* block = fixture.show(new BillArchiveBlock(fixture.container));
    waitUntil([block] { return block->showsBackupAdvice(); });
    return block;
  }

  // Must be declared before the fixture, whose overrides copy this pointer while it is being
  // constructed.
  std::shared_ptr<ScriptedSaveDialog> saveDialog = std::make_shared<ScriptedSaveDialog>();
  SettingsScreenFixture fixture{{billArchiveServiceProvider.overrideWithValue(std::make_shared<ManyBillsCounted>()),
                                 saveFileDialogProvider.overrideWithValue(std::shared_ptr<SaveFileDialog>(saveDialog))}};
};

TEST_F(SalesCsvExportTest, EveryBillLiveThenArchivedVoidedOnesTooGoesIntoTheChosenFile) {
  constexpr qint64 kMonday = 1773637800;  // an afternoon in March 2026
  // The rows go in as 7, 5, 9 but are expected as 5, 7, 9, which is their order by date and also
  // by id. The customers cover the CSV edge cases: a comma, double quotes and NULL.
  run(QStringLiteral("INSERT INTO bills (id, bill_date_time, total_amount, tax_amount, discount_amount, payment_mode, "
                     "customer_name, status) VALUES "
                     "(7, %1, 120.0, 6.0, 0.0, 'Cash', 'Rao, Sons', NULL), "
                     "(5, %2, 99.5, 4.75, 10.0, 'UPI', 'The \"Best\" Cafe', 'voided'), "
                     "(9, %3, 250.0, 0.0, 0.0, 'Card', NULL, NULL)")
          .arg(kMonday + 60)
          .arg(kMonday)
          .arg(kMonday + 7200));
  // Older than every live bill, yet written after them.
  run(QStringLiteral("INSERT INTO archived_bills (id, bill_date_time, total_amount, tax_amount, discount_amount, "
                     "payment_mode, customer_name) VALUES (2, %1, 45.25, 2.25, 0.0, 'Cash', '=SUM(A1)')")
          .arg(kMonday - 86400 * 90));
  // The chosen name has no extension, and the export is expected to add ".csv" to it.
  saveDialog->answer = QDir(fixture.folder.path()).filePath(QStringLiteral("march"));
  BillArchiveBlock* block = showBlock();
  ASSERT_TRUE(block->exportSalesCsvButton()->isVisible());
  EXPECT_EQ(block->exportSalesCsvButton()->text(), QStringLiteral("Export sales CSV"));

  QTest::mouseClick(block->exportSalesCsvButton(), Qt::LeftButton);

  const QString saved = saveDialog->answer + QStringLiteral(".csv");
  // The export finishes some time after the click, so the file is read only once the message has
  // appeared.
  ASSERT_EVENTUALLY_EQ(fixture.snackBarText(), QStringLiteral("Sales report saved to ") + QDir::toNativeSeparators(saved));
  EXPECT_EQ(saveDialog->askedTitle, QStringLiteral("Export Sales Report CSV"));
  EXPECT_TRUE(saveDialog->askedName.startsWith(QStringLiteral("sales_report_")));
  EXPECT_TRUE(saveDialog->askedName.endsWith(QStringLiteral(".csv")));
  // A comma or a quote puts the field in quotes and doubles the inner ones, so The "Best" Cafe
  // becomes "The ""Best"" Cafe". NULL becomes an empty field. A text starting with an equals sign
  // gets an apostrophe in front, which stops a spreadsheet from running it as a formula.
  const QByteArray expected = QStringLiteral(
                                  "Bill ID,Date,Amount,Tax,Discount,Payment Mode,Customer\r\n"
                                  "5,%1,99.5,4.75,10.0,UPI,\"The \"\"Best\"\" Cafe\"\r\n"
                                  "7,%2,120.0,6.0,0.0,Cash,\"Rao, Sons\"\r\n"
                                  "9,%3,250.0,0.0,0.0,Card,\r\n"
                                  "2,%4,45.25,2.25,0.0,Cash,'=SUM(A1)")
                                  .arg(localMinute(kMonday), localMinute(kMonday + 60), localMinute(kMonday + 7200),
                                       localMinute(kMonday - 86400 * 90))
                                  .toUtf8();
  EXPECT_EQ(fileAt(saved), expected) << "no byte-order mark, no line end after the last row";
}

// The query is taken by value so that it lives in the coroutine's frame while the read is
// suspended. The flag belongs to the caller and must outlive the task.
Task<void> noteWhenRead(CustomSelect reading, bool* done) {
  co_await reading.get();
  *done = true;
}

// The register's own connection busy with a long statement, as with a checkout: the export reads beside it.
TEST_F(SalesCsvExportTest, TheExportReadsBesideTheRegistersOwnStatements) {
  run(QStringLiteral("INSERT INTO bills (id, total_amount, payment_mode) VALUES (3, 80.0, 'Cash')"));
  // The archived bill has the lower id, so sorting all bills together by id would put it first and
  // fail the order checks below.
  run(QStringLiteral("INSERT INTO archived_bills (id, bill_date_time, total_amount, payment_mode) VALUES (1, 1767225600, 40.0, 'UPI')"));
  std::shared_ptr<AppDatabase> database = fixture.container.read(appDatabaseProvider);
  bool registerDone = false;
  // Counting to three million keeps the connection busy for a while; the count itself is not used.
  // The task is spawned without waiting, so the export starts while it is still under way.
  spawn(noteWhenRead(database->customSelect(QStringLiteral(
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000000) "
                         "SELECT COUNT(*) AS c FROM n")),
                     &registerDone));
  const QString csv = runTaskToCompletion(salesReportCsv(database));
  EXPECT_FALSE(registerDone) << "the export waited for the register's statement";
  const QStringList rows = csv.split(QStringLiteral("\r\n"));
  // Header, one live bill and one archived bill. A line end after the last row would add an empty
  // fourth entry.
  ASSERT_EQ(rows.size(), 3);
  EXPECT_TRUE(rows[1].startsWith(QStringLiteral("3,"))) << "live bills first";
  EXPECT_TRUE(rows[2].startsWith(QStringLiteral("1,"))) << "then the archived ones";
  // The spawned task still holds a pointer to the local flag, so the test must not return before
  // it is set.
  ASSERT_EVENTUALLY(registerDone);
}

TEST_F(SalesCsvExportTest, ARegisterWithoutBillsExportsTheHeaderAloneAndCancellingWritesNothing) {
  EXPECT_EQ(runTaskToCompletion(salesReportCsv(fixture.container.read(appDatabaseProvider))),
            QStringLiteral("Bill ID,Date,Amount,Tax,Discount,Payment Mode,Customer"));

  BillArchiveBlock* block = showBlock();
  // An empty answer plays the part of a cancelled dialog.
  saveDialog->answer.clear();
  QTest::mouseClick(block->exportSalesCsvButton(), Qt::LeftButton);
  // A cancelled export leaves nothing on screen to wait for, so the wait is on the dialog having
  // been asked. Then neither a message nor a CSV file may exist.
  ASSERT_EVENTUALLY_EQ(saveDialog->asked, 1);
  EXPECT_EQ(fixture.snackBarText(), QString());
  EXPECT_EQ(QDir(fixture.folder.path()).entryList({QStringLiteral("*.csv")}, QDir::Files), QStringList());
}

}  // namespace
}  // namespace morvado::testing
