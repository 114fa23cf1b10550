/*
 * Runs whole backups and restores against a temporary register and compares what comes out with
 * what went in. A test fills bills, settings and picture files through the fixture, has a zip
 * built or writes one by hand, and then restores it at a fixed time. Successful restores go
 * through a helper that reopens the database before it is read, while refused ones are handled in
 * the test itself, followed by checks that the register stayed as it was. The later tests turn to
 * file permissions, free disk space and archives without a manifest.
 */
#include "backup/backup_archive_fixture.h"

#include "core/services/backup/database_backup.h"
#include "core/utils/run_task.h"
#include "core/utils/working_folder.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <quazip/quazip.h>
#include <quazip/quazipfileinfo.h>

#include <sys/stat.h>

namespace morvado::testing {
namespace {

// UTC keeps the expected names and times the same in whatever time zone the tests run. The 250 ms
// show up in the manifest as .250Z, while the file name stops at the seconds: 093005.
const QDateTime kBackupTime(QDate(2026, 3, 14), QTime(9, 30, 5, 250), Qt::UTC);
// Ends up in the name of the database that a restore sets aside, as 20260315_180000.
const QDateTime kRestoreTime(QDate(2026, 3, 15), QTime(18, 0, 0), Qt::UTC);

class LocalBackupArchiveTest : public BackupArchiveTest {
 protected:
  // The name follows from kBackupTime alone, so a second call within one test aims at the same
  // file.
  QString backUp() {
    const QString target = QDir(folder.path()).filePath(LocalBackupArchive::archiveName(kBackupTime));
    runTaskToCompletion(archive().buildZipFile(target, kBackupTime));
    return target;
  }

  // A restore puts another database file in place of the open one, so the database is opened anew
  // before a test reads its bills. Tests that expect a refusal call restoreFromZipFile themselves
  // and go on with the connection they already had.
  void restore(const QString& zip) {
    runTaskToCompletion(archive().restoreFromZipFile(zip, kRestoreTime));
    reopen();
  }
};

TEST_F(LocalBackupArchiveTest, AnArchiveHoldsTheCommittedBillsSettingsPicturesAndBrandingWithItsManifest) {
  addBills({120.0, 99.5, 42.25});
  writeFile(QStringLiteral("item_images/12/front.png"), "png-bytes");
  // A folder without a picture is not carried.
  QDir().mkpath(QDir(documents()).filePath(QStringLiteral("item_images/empty")));
  writeFile(QStringLiteral("branding/logo_1.png"), "logo");
  runTaskToCompletion(preferences->setString(QStringLiteral("shop_name"), QStringLiteral("Annapoorna")));
  runTaskToCompletion(preferences->setStringList(QStringLiteral("upi_ids"), {QStringLiteral("a@upi"), QStringLiteral("b@upi")}));
  // Set on purpose: its absence from the snapshot below then shows a setting being left out, not
  // one that was missing from the start.
  runTaskToCompletion(preferences->setString(QStringLiteral("php_cloud_account_key"), QStringLiteral("k-123")));

  const QString zip = backUp();

  EXPECT_EQ(QFileInfo(zip).fileName(), QStringLiteral("morvado_backup_20260314_093005.zip"));
  // Folders have entries of their own, ending in a slash, so an empty one that slipped in would
  // show up in this list.
  EXPECT_EQ(zipEntryNames(zip),
            (QStringList{"branding/", "branding/logo_1.png", "data/", "data/cartello.sqlite", "data/sales_export.csv",
                         "data/settings_snapshot.json", "item_images/", "item_images/12/", "item_images/12/front.png",
                         "manifest.json"}));
  const auto manifest = nlohmann::ordered_json::parse(zipEntry(zip, QStringLiteral("manifest.json")).toStdString());
  EXPECT_EQ(manifest["format"], "morvado-backup-v1");
  EXPECT_EQ(manifest["createdAt"], "2026-03-14T09:30:05.250Z");
  EXPECT_EQ(manifest["platform"], "windows");
  EXPECT_EQ(manifest["database"], "data/cartello.sqlite");
  // ordered_json compares the members of an object in their order, so this also fails if archived
  // is written ahead of active.
  EXPECT_EQ(manifest["billCounts"], (nlohmann::ordered_json{{"active", 3}, {"archived", 0}}));
  EXPECT_EQ(manifest["includes"],
            (nlohmann::ordered_json{"database", "settings_snapshot", "sales_export", "item_images", "branding"}));

  const auto snapshot =
      nlohmann::ordered_json::parse(zipEntry(zip, QStringLiteral("data/settings_snapshot.json")).toStdString());
  EXPECT_EQ(snapshot["shop_name"], "Annapoorna");
  EXPECT_EQ(snapshot["upi_ids"], (nlohmann::ordered_json{"a@upi", "b@upi"}));
  EXPECT_FALSE(snapshot.contains("php_cloud_account_key"));

  const QString csv = QString::fromUtf8(zipEntry(zip, QStringLiteral("data/sales_export.csv")));
  EXPECT_TRUE(csv.startsWith(QStringLiteral("Bill ID,Date,Amount,Tax,Discount,Payment Mode,Customer\r\n1,")));
  // The header and three bills make four lines with a break between each two, hence 3. A break
  // after the last line would make it 4.
  EXPECT_EQ(csv.count(QStringLiteral("\r\n")), 3);
  // The snapshot in the archive is a database of its own: the bills still in the live WAL are in it.
  EXPECT_TRUE(zipEntry(zip, QStringLiteral("data/cartello.sqlite")).startsWith("SQLite format 3"));
  // Neither a .part file beside the zip nor anything in the temp folder may be left once the
  // backup is done.
  EXPECT_FALSE(QFileInfo::exists(zip + QStringLiteral(".part")));
  EXPECT_TRUE(QDir(folder.paths().tempDir).isEmpty());
}

TEST_F(LocalBackupArchiveTest, ARestoreBringsBackTheBillsPicturesBrandingAndSettingsButNoKeys) {
  addBills({120.0, 99.5});
  writeFile(QStringLiteral("item_images/1.png"), "one");
  writeFile(QStringLiteral("item_images/2.png"), "two");
  // One setting of each kind the test covers: text, flag, whole number, decimal and list.
  runTaskToCompletion(preferences->setString(QStringLiteral("shop_name"), QStringLiteral("Annapoorna")));
  runTaskToCompletion(preferences->setBool(QStringLiteral("gst_enabled"), true));
  runTaskToCompletion(preferences->setInt(QStringLiteral("receipt_copies"), 2));
  runTaskToCompletion(preferences->setDouble(QStringLiteral("service_charge"), 2.5));
  runTaskToCompletion(preferences->setStringList(QStringLiteral("upi_ids"), {QStringLiteral("a@upi")}));
  const QString zip = backUp();

  // From here to the restore the register drifts away from the backup: a third bill, other
  // pictures, a new logo and changed settings. The checks after the restore tell which of these
  // are undone and which stay.
  addBills({500.0});
  // One picture goes and another comes. A restore that merely added files would bring 2.png back
  // but leave 3.png in place, so the expected list shows that the picture folder is replaced as a
  // whole.
  QFile::remove(QDir(documents()).filePath(QStringLiteral("item_images/2.png")));
  writeFile(QStringLiteral("item_images/3.png"), "three");
  writeFile(QStringLiteral("branding/logo_9.png"), "newer logo");
  runTaskToCompletion(preferences->setString(QStringLiteral("shop_name"), QStringLiteral("Renamed")));
  runTaskToCompletion(preferences->setBool(QStringLiteral("gst_enabled"), false));
  // The key and the token are set after the backup was made, so the archive has no value for them.
  // The restore must keep what is there and not clear settings that the snapshot lacks.
  runTaskToCompletion(preferences->setString(QStringLiteral("php_cloud_account_key"), QStringLiteral("current-key")));
  runTaskToCompletion(preferences->setString(QStringLiteral("drive_access_token"), QStringLiteral("current-token")));

  restore(zip);

  EXPECT_EQ(billTotals(), (std::vector<double>{120.0, 99.5}));
  EXPECT_EQ(filesUnder(QStringLiteral("item_images")), (QStringList{"1.png", "2.png"}));
  // The archive had no branding folder: the one there stays.
  EXPECT_EQ(filesUnder(QStringLiteral("branding")), QStringList{"logo_9.png"});
  // Each value is read with the getter of its own kind, so the kinds have to survive the way
  // through JSON as well as the values: 2.5 must not come back as 2.
  EXPECT_EQ(preferences->getString(QStringLiteral("shop_name")), QStringLiteral("Annapoorna"));
  EXPECT_EQ(preferences->getBool(QStringLiteral("gst_enabled")), true);
  EXPECT_EQ(preferences->getInt(QStringLiteral("receipt_copies")), 2);
  EXPECT_EQ(preferences->getDouble(QStringLiteral("service_charge")), 2.5);
  EXPECT_EQ(preferences->getStringList(QStringLiteral("upi_ids")), QStringList{"a@upi"});
  EXPECT_EQ(preferences->getString(QStringLiteral("php_cloud_account_key")), QStringLiteral("current-key"));
  EXPECT_EQ(preferences->getString(QStringLiteral("drive_access_token")), QStringLiteral("current-token"));
  // The replaced database stays beside the restored one, whole.
  const QString kept = databaseFile() + QStringLiteral(".before_restore_20260315_180000");
  EXPECT_NO_THROW(runTaskToCompletion(checkRestorable(kept, defaultSqliteLibraryNames())));
  EXPECT_TRUE(QDir(folder.paths().tempDir).isEmpty());
}

TEST_F(LocalBackupArchiveTest, ASnapshotTamperedWithCannotWriteAKeyIntoTheSettings) {
  addBills({10.0});
  const QByteArray database = databaseWithBills({10.0});
  // Each entry gives its bytes first and its name second. The snapshot mixes an ordinary setting
  // with a key that a backup built by the archive leaves out.
  const QString zip = writeZip(QStringLiteral("tampered.zip"),
                               {{R"({"format": "morvado-backup-v1"})", "manifest.json"},
                                {database, "data/cartello.sqlite"},
                                {R"({"shop_name": "From backup", "php_cloud_account_key": "planted"})",
                                 "data/settings_snapshot.json"}});
  runTaskToCompletion(preferences->setString(QStringLiteral("php_cloud_account_key"), QStringLiteral("mine")));

  restore(zip);

  // Both values came in the same snapshot. The name is taken over and the key is passed by, so
  // keys are held back on the way in as well as when a backup is written.
  EXPECT_EQ(preferences->getString(QStringLiteral("shop_name")), QStringLiteral("From backup"));
  EXPECT_EQ(preferences->getString(QStringLiteral("php_cloud_account_key")), QStringLiteral("mine"));
}

// One zip that a restore has to refuse, with the reason it must give.
struct CraftedArchive {
  const char* name;
  // The name comes first here and the bytes second, the reverse of ZipFile; the loop below swaps
  // them.
  std::vector<std::pair<const char*, QByteArray>> entries;  // "<db>" stands for a whole register database
  // Compared as a whole with the text of RestoreRefused, so rewording a refusal means changing it
  // here too.
  const char* message;
};

TEST_F(LocalBackupArchiveTest, CraftedArchivesAreRefusedAndLeaveTheRegisterUntouched) {
  // Its totals differ from those of the live register, so a restore that went through by mistake
  // would show as 1, 2 and 3 where 700 and 800 are expected.
  const QByteArray goodDatabase = databaseWithBills({1.0, 2.0, 3.0});
  // The first four cases hold a path that leads outside, three of them in an entry name and one in
  // the manifest. The next three have a manifest that cannot be followed, and the last three lack
  // a usable database.
  const std::vector<CraftedArchive> cases = {
      {"entry climbing out", {{"../x", "planted"}, {"data/cartello.sqlite", "<db>"}},
       R"(Invalid backup: the entry "../x" points outside the backup)"},
      {"entry climbing out through a folder", {{"data/../../y", "planted"}, {"data/cartello.sqlite", "<db>"}},
       R"(Invalid backup: the entry "data/../../y" points outside the backup)"},
      {"absolute entry", {{"/tmp/morvado_planted_abs", "planted"}, {"data/cartello.sqlite", "<db>"}},
       R"(Invalid backup: the entry "/tmp/morvado_planted_abs" points outside the backup)"},
      {"manifest naming a path outside",
       {{"manifest.json", R"({"format": "morvado-backup-v1", "database": "../../x"})"}, {"data/cartello.sqlite", "<db>"}},
       R"(Invalid backup: the entry "../../x" points outside the backup)"},
      {"manifest naming a missing database", {{"manifest.json", R"({"database": "data/shop.sqlite"})"}},
       "Invalid backup: database file missing"},
      {"manifest of another format", {{"manifest.json", R"({"format": "other-v2"})"}, {"data/cartello.sqlite", "<db>"}},
       "Unsupported backup format: other-v2"},
      {"manifest that is no object", {{"manifest.json", "[1, 2]"}, {"data/cartello.sqlite", "<db>"}},
       "Invalid backup: the manifest is not a JSON object"},
      {"no database at all", {{"readme.txt", "hello"}}, "Invalid backup: no database (.sqlite) found in ZIP"},
      {"a 10-byte database", {{"manifest.json", "{}"}, {"data/cartello.sqlite", "0123456789"}},
       "This file is not a Morvado backup."},
      {"a database of some other program",
       {{"cartello.sqlite", "SQLite format 3\0"}}, "This file is not a Morvado backup."},
  };
  addBills({700.0, 800.0});
  writeFile(QStringLiteral("item_images/keep.png"), "keep");
  runTaskToCompletion(preferences->setString(QStringLiteral("shop_name"), QStringLiteral("Live")));

  for (const CraftedArchive& crafted : cases) {
    SCOPED_TRACE(crafted.name);
    std::vector<ZipFile> entries;
    for (const auto& [name, bytes] : crafted.entries) {
      // The marker is swapped for the real database here, which keeps the table above readable.
      entries.push_back({bytes == "<db>" ? goodDatabase : bytes, QString::fromUtf8(name)});
    }
    // Every case also carries a picture and a settings snapshot that would be restored without
    // complaint. If a refusal came only after those had been applied, keep.png or the shop name
    // would have changed.
    entries.push_back({"gone", "item_images/other.png"});
    entries.push_back({R"({"shop_name": "Crafted"})", "data/settings_snapshot.json"});
    const QString zip = writeZip(QStringLiteral("crafted.zip"), entries);

    // ADD_FAILURE does not leave the test, so the state is still checked after a restore that
    // wrongly succeeded. An exception of another type is not caught here and fails the test.
    try {
      runTaskToCompletion(archive().restoreFromZipFile(zip, kRestoreTime));
      ADD_FAILURE() << "restored";
    } catch (const RestoreRefused& refused) {
      EXPECT_EQ(QString::fromUtf8(refused.what()), QString::fromUtf8(crafted.message));
    }
    // The refusal has to come without closing the live database, as the next line reads the bills
    // through it with no reopen in between.
    EXPECT_FALSE(live()->isClosed());
    EXPECT_EQ(billTotals(), (std::vector<double>{700.0, 800.0}));
    EXPECT_EQ(filesUnder(QStringLiteral("item_images")), QStringList{"keep.png"});
    EXPECT_EQ(preferences->getString(QStringLiteral("shop_name")), QStringLiteral("Live"));
    // Resolved from a folder inside the temp folder, ../x lands in the temp folder itself, which
    // the emptiness check below covers. This line looks one level higher.
    EXPECT_FALSE(QFileInfo::exists(QDir(folder.paths().tempDir).filePath(QStringLiteral("../x"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/morvado_planted_abs")));
    EXPECT_TRUE(QDir(folder.paths().tempDir).isEmpty());
  }
  // Checked once after all the cases: no refused restore may have set the live database aside.
  EXPECT_EQ(QDir(documents()).entryList({QStringLiteral("*.before_restore_*")}, QDir::Files), QStringList{});
}

// Only what a backup writes comes back: pictures of the picture kinds, never a program planted among them, and no
// file outside the picture and branding folders.
TEST_F(LocalBackupArchiveTest, ARestoreTakesOnlyPicturesFromThePictureFolders) {
  // There is no manifest here, so the database is found by its place alone. Unwanted files sit
  // both directly in a picture folder and one level down, to show that depth makes no difference.
  const QString zip = writeZip(QStringLiteral("planted.zip"),
                               {{databaseWithBills({1.0}), "data/cartello.sqlite"},
                                {"jpeg", "item_images/12/front.jpg"},
                                {"MZ program", "item_images/run.exe"},
                                {"#!/bin/sh", "item_images/12/start.sh"},
                                {"logo", "branding/logo_1.png"},
                                {"script", "branding/logo.bat"},
                                {"elsewhere", "Startup/run.exe"}});

  restore(zip);

  // The picture keeps its subfolder, while the two programs beside it are dropped without the
  // restore being refused.
  EXPECT_EQ(filesUnder(QStringLiteral("item_images")), QStringList{"12/front.jpg"});
  EXPECT_EQ(filesUnder(QStringLiteral("branding")), QStringList{"logo_1.png"});
  EXPECT_FALSE(QFileInfo::exists(QDir(documents()).filePath(QStringLiteral("Startup"))));
}

// Gives the permission bits alone, for example 0100600 & 0777 = 0600. A path that cannot be read
// gives -1, which equals no mode, so a missing file fails the comparison.
int modeOf(const QString& path) {
  // The word struct is needed, because stat is also the name of the function called below.
  struct stat status {};
  return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? static_cast<int>(status.st_mode & 0777) : -1;
}

// Bytes that hardly compress, as a photo's.
QByteArray noise(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  // The fixed seed gives the same bytes in each run.
  QRandomGenerator generator(44);
  // Fills whole 32-bit words, so the size has to be a multiple of four; the last one to three
  // bytes of another size would stay uninitialised.
  generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
  return bytes;
}

// A backup holds customers' names, phones and GSTINs: whatever the umask, only the owner reads it, on the disk and
// once unpacked.
TEST_F(LocalBackupArchiveTest, ABackupIsTheOwnersAloneOnTheDiskAndInsideTheArchive) {
  // With this umask a plainly created file would be 0644 and a folder 0755, so 0600 and 0700 below
  // can only come from the code setting them. The umask belongs to the whole process and is
  // therefore put back before the checks.
  const mode_t umaskBefore = ::umask(022);
  addBills({1.0});
  writeFile(QStringLiteral("item_images/12/front.png"), "png-bytes");
  // The source picture is readable by everyone, so an entry that merely copied its mode would be
  // 0644 and fail.
  QFile::setPermissions(QDir(documents()).filePath(QStringLiteral("item_images/12/front.png")),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  const QString backups = QDir(folder.path()).filePath(QStringLiteral("Backups"));
  // Neither Backups nor shop is created by the test. The backup has to make both, and both are
  // checked for 0700.
  const QString zip = QDir(backups).filePath(QStringLiteral("shop/morvado_backup.zip"));

  runTaskToCompletion(archive().buildZipFile(zip, kBackupTime));
  // Made while the loose umask still holds, as it would not prove anything otherwise.
  const WorkingFolder working(folder.paths().tempDir, QStringLiteral("morvado_backup_"), 1);
  ::umask(umaskBefore);

  EXPECT_EQ(modeOf(zip), 0600);
  EXPECT_EQ(modeOf(backups), 0700);
  EXPECT_EQ(modeOf(QFileInfo(zip).absolutePath()), 0700);
  EXPECT_EQ(modeOf(working.path()), 0700) << "the folder a backup copies the database into";
  QuaZip archive(zip);
  ASSERT_TRUE(archive.open(QuaZip::mdUnzip));
  for (const QuaZipFileInfo64& entry : archive.getFileInfoList64()) {
    SCOPED_TRACE(entry.name.toStdString());
    // The upper 16 bits of the attributes hold the Unix mode: 0x81800000 >> 16 is 0x8180, or
    // 0100600 in octal, and the mask leaves 0600.
    const int mode = static_cast<int>((entry.externalAttr >> 16) & 0777);
    // Folders need the execute bit to be entered, hence 0700 for names ending in a slash.
    EXPECT_EQ(mode, entry.name.endsWith(QLatin1Char('/')) ? 0700 : 0600);
  }
}

// A restore that would fill the disk is refused before anything is written: the free space is compared with what
// the database and the pictures unpack to.
TEST_F(LocalBackupArchiveTest, ARestoreBeyondTheFreeDiskSpaceIsRefusedAndChangesNothing) {
  const QByteArray database = databaseWithBills({1.0});
  const struct {
    const char* name;
    std::vector<ZipFile> entries;
    // In bytes. 64 << 10 is 65536, a sixteenth of a megabyte, which the message gives as 0 MB. The
    // picture of 3 << 20 bytes and the database on top of it are given as 4 MB.
    qint64 free;
    const char* message;
  } cases[] = {
      {"pictures beyond the free space",
       {{database, "data/cartello.sqlite"}, {noise(3 << 20), "item_images/big.png"}},
       qint64(2) << 20,
       "This backup needs 4 MB of free disk space to restore; the disk has 2 MB free."},
      {"a database beyond the free space", {{database, "data/cartello.sqlite"}}, qint64(64) << 10,
       "This backup needs 1 MB of free disk space to restore; the disk has 0 MB free."},
  };
  addBills({700.0, 800.0});
  writeFile(QStringLiteral("item_images/keep.png"), "keep");
  for (const auto& full : cases) {
    SCOPED_TRACE(full.name);
    const QString zip = writeZip(QStringLiteral("large.zip"), full.entries);
    // Declared ahead of the archive, whose callback keeps a reference to it.
    QStringList asked;
    // Built here so that the free space is the number of the case and not that of the disk the
    // test runs on.
    LocalBackupArchive restoring({.database = live(),
                                  .databaseFile = databaseFile(),
                                  .preferences = preferences,
                                  .tempDir = folder.paths().tempDir,
                                  .freeDiskSpace = [&asked, free = full.free](const QString& at) {
                                    asked << at;
                                    return free;
                                  }});
    try {
      runTaskToCompletion(restoring.restoreFromZipFile(zip, kRestoreTime));
      ADD_FAILURE() << "restored";
    } catch (const RestoreRefused& refused) {
      EXPECT_STREQ(refused.what(), full.message);
    }
    // Asked exactly once, and about the folder the restored files end up in, not the temp folder.
    EXPECT_EQ(asked, QStringList{documents()});
    EXPECT_EQ(billTotals(), (std::vector<double>{700.0, 800.0}));
    EXPECT_EQ(filesUnder(QStringLiteral("item_images")), QStringList{"keep.png"});
    // Looks for files and folders alike. Names with .before_restore_ have an underscore ahead of
    // restore and do not match this pattern.
    EXPECT_EQ(QDir(documents()).entryList({QStringLiteral("*.restor*")}, QDir::AllEntries), QStringList());
  }
}

TEST_F(LocalBackupArchiveTest, AFileThatIsNoZipIsRefused) {
  addBills({5.0});
  const QString notZip = QDir(folder.path()).filePath(QStringLiteral("backup.zip"));
  QFile file(notZip);
  file.open(QIODevice::WriteOnly);
  // Starts with the two letters a zip starts with, so looking at those alone is not enough to
  // refuse it.
  file.write("PK but not really");
  file.close();

  EXPECT_THROW(runTaskToCompletion(archive().restoreFromZipFile(notZip, kRestoreTime)), RestoreRefused);
  EXPECT_EQ(billTotals(), std::vector<double>{5.0});
}

TEST_F(LocalBackupArchiveTest, WithoutAManifestTheDatabaseIsFoundWhereOlderArchivesKeptIt) {
  // One place is the top of the zip, the other a subfolder with another file name, so neither the
  // folder nor the name can be taken as given.
  const struct {
    const char* entry;
  } places[] = {{"cartello.sqlite"}, {"old/shop.sqlite"}};
  addBills({1.0});
  for (const auto& place : places) {
    SCOPED_TRACE(place.entry);
    const QString zip = writeZip(QStringLiteral("older.zip"), {{databaseWithBills({3.0, 4.0}), place.entry}});
    // Both rounds restore at the same kRestoreTime into the same folder, so the second has to cope
    // with the name of the first round's set-aside database being taken.
    restore(zip);
    EXPECT_EQ(billTotals(), (std::vector<double>{3.0, 4.0}));
  }
}

}  // namespace
}  // namespace morvado::testing
