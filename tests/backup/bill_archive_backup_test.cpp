// "Download backup (ZIP)" of the billing settings' archive block saves the
// same full backup archive as the Backup & Sync panel.
#include "backup/backup_archive_fixture.h"
#include "backup/many_bills_counted.h"
#include "core/database/app_database.h"
#include "features/billing/data/bill_archive_service.h"
#include "features/backup/presentation/bill_archive_block.h"
#include "settings/settings_screen_fixture.h"

#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// One bill goes in, and the saved archive is opened to find that same bill in its export and its
// count in the manifest.
TEST(BillArchiveBlockBackup, DownloadBackupSavesTheFullArchiveIntoDownloads) {
  // The service that counts the bills is replaced, so the block comes to show its backup advice
  // though the database holds a single bill.
  SettingsScreenFixture fixture{{billArchiveServiceProvider.overrideWithValue(std::make_shared<ManyBillsCounted>())}};
  runTaskToCompletion(fixture.container.read(appDatabaseProvider)
                          ->customStatement(QStringLiteral("INSERT INTO bills (total_amount, tax_amount, discount_amount, "
                                                           "payment_mode, bill_date_time) VALUES (432.5, 0, 0, 'upi', 0)")));
  auto* block = fixture.show(new BillArchiveBlock(fixture.container));
  // The advice appears only after the count has come in, and the download button is checked once
  // it is there.
  ASSERT_EVENTUALLY(block->showsBackupAdvice());
  ASSERT_TRUE(block->downloadBackupButton()->isVisible());
  EXPECT_EQ(block->downloadBackupButton()->text(), QStringLiteral("Download backup (ZIP)"));

  block->downloadBackupButton()->click();

  ASSERT_EVENTUALLY(fixture.snackBarText().startsWith(QStringLiteral("✓ Backup saved to Downloads\n")));
  const QDir downloads(fixture.folder.paths().downloadsDir);
  // The archive's name is not known beforehand, so it is found by pattern; exactly one may match.
  const QStringList saved = downloads.entryList({QStringLiteral("morvado_backup_*.zip")}, QDir::Files);
  ASSERT_EQ(saved.size(), 1);
  const QString zip = downloads.filePath(saved.front());
  const QStringList entries = zipEntryNames(zip);
  for (const char* entry : {"manifest.json", "data/cartello.sqlite", "data/settings_snapshot.json", "data/sales_export.csv"}) {
    EXPECT_TRUE(entries.contains(QString::fromLatin1(entry))) << entry;
  }
  // The export's row follows the inserted values: total 432.5, tax and discount 0.0 each, then the
  // payment mode.
  EXPECT_TRUE(zipEntry(zip, QStringLiteral("data/sales_export.csv")).contains(",432.5,0.0,0.0,upi,"));
  EXPECT_TRUE(zipEntry(zip, QStringLiteral("manifest.json")).contains("\"active\": 1"));
}

}  // namespace
}  // namespace morvado::testing
