// A backup of a large file runs beside the register's sales: a checkout
// started while the snapshot is being taken is stored before the snapshot is
// whole, and the archive restores to the file as it was when its copy began.
#include "backup/backup_archive_fixture.h"
#include "billing/checkout_fixture.h"
#include "core/services/backup/database_backup.h"
#include "features/backup/data/local_backup_archive.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <optional>

namespace morvado::testing {
namespace {

constexpr int kBulkBills = 1000;
constexpr int kBulkLines = 300000;

class BackupBesideCheckout : public CheckoutTest {
 protected:
  void SetUp() override {
    // Bills of last year with many lines, each written in one statement: enough for a
    // snapshot that takes a while, with a sales list that is quick to write.
    await(db()->customStatement(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO bills (bill_date_time, total_amount, tax_amount, payment_mode) "
        "SELECT 1735689600 + i, 100 + i % 900, 5, 'Cash' FROM n")
                                    .arg(kBulkBills)));
    await(db()->customStatement(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO bill_items (bill_id, item_name, item_price, tax_percent, quantity, total) "
        "SELECT 1 + i % %2, 'Item ' || (i % 700), 20, 5, 1, 20 FROM n")
                                    .arg(kBulkLines)
                                    .arg(kBulkBills)));
    tea_ = addItem(QStringLiteral("Tea"), 20, 1000);
  }

  LocalBackupArchive archive() {
    return LocalBackupArchive({.database = db(),
                               .databaseFile = QDir(folder.paths().documentsDir).filePath(QString::fromLatin1(kDatabaseFileName)),
                               .preferences = preferences(),
                               .tempDir = folder.paths().tempDir});
  }

  // The snapshot a backup is writing now, in its working folder.
  std::optional<QString> snapshotBeingWritten() const {
    QDirIterator files(folder.paths().tempDir, {QStringLiteral("*.sqlite.part")}, QDir::Files,
                       QDirIterator::Subdirectories);
    if (!files.hasNext()) return std::nullopt;
    return files.next();
  }

  std::int64_t tea_ = 0;
};

Task<void> noteWhenDone(Task<void> work, bool* done) {
  co_await std::move(work);
  *done = true;
}

TEST_F(BackupBesideCheckout, ACheckoutIsStoredWhileTheSnapshotIsTakenAndTheArchiveRestoresWhole) {
  const QString zip = QDir(folder.path()).filePath(LocalBackupArchive::archiveName(clock->now()));
  bool backedUp = false;
  const LocalBackupArchive backup = archive();
  spawn(noteWhenDone(backup.buildZipFile(zip, clock->now()), &backedUp));
  ASSERT_EVENTUALLY(snapshotBeingWritten() || backedUp);
  ASSERT_FALSE(backedUp) << "the snapshot was taken before the test could watch it";

  const std::optional<BillWithItems> sold = await(checkOut(BillingState{.items = {line(tea_, 2)}}));
  ASSERT_TRUE(sold);
  // Where the snapshot stood when the bill was stored: a copy still being written.
  const std::optional<QString> partial = snapshotBeingWritten();
  const qint64 partialSize = partial ? QFileInfo(*partial).size() : -1;
  EXPECT_FALSE(backedUp);
  EXPECT_EQ(count(QStringLiteral("bills")), kBulkBills + 1) << "the bill is stored";

  ASSERT_EVENTUALLY(backedUp);
  const qint64 snapshotSize = zipEntry(zip, QStringLiteral("data/cartello.sqlite")).size();
  ASSERT_TRUE(partial) << "the checkout waited for the whole snapshot";
  EXPECT_LT(partialSize, snapshotSize) << "the checkout waited for the whole snapshot";

  // The copy holds the file as it was when it began: every bulk bill, not the one sold after.
  const QString csv = QString::fromUtf8(zipEntry(zip, QStringLiteral("data/sales_export.csv")));
  EXPECT_EQ(csv.count(QStringLiteral("\r\n")), kBulkBills);
  await(backup.restoreFromZipFile(zip, clock->now()));
  container->invalidate(appDatabaseProvider);
  EXPECT_EQ(count(QStringLiteral("bills")), kBulkBills);
  EXPECT_EQ(count(QStringLiteral("bill_items")), kBulkLines);
  const std::vector<QueryRow> check = await(db()->customSelect(QStringLiteral("PRAGMA integrity_check")).get());
  ASSERT_EQ(check.size(), 1u);
  EXPECT_EQ(check.front().read<QString>(QStringLiteral("integrity_check")), QStringLiteral("ok"));
  const std::vector<QueryRow> sum =
      await(db()->customSelect(QStringLiteral("SELECT SUM(total_amount) AS s FROM bills")).get());
  double total = 0;
  for (int i = 1; i <= kBulkBills; ++i) total += 100 + i % 900;
  EXPECT_EQ(sum.front().read<double>(QStringLiteral("s")), total);
}

}  // namespace
}  // namespace morvado::testing
