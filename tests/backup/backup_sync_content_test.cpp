/*
 * Shows the Backup & Sync panel on a settings screen and works it as the owner would, by its
 * buttons and dialogs. The file picker and the save dialog give answers set by the test, and the
 * maker's service talks to a fake HTTP server. A test stores its settings before it shows the
 * panel, presses a button, and waits for the snack bar or a label, since the work runs in tasks.
 * Then it looks at what was left behind: the bills in the database, the files in the folders, the
 * preferences or the requests the server received.
 */
#include "features/backup/presentation/backup_sync_content.h"

#include "backup/backup_archive_fixture.h"
#include "core/database/app_database.h"
#include "core/l10n/app_language_notifier.h"
#include "features/backup/presentation/backup_file_picker.h"
#include "features/backup/presentation/backup_service.h"
#include "core/widgets/settings_tiles.h"
#include "settings/settings_screen_fixture.h"
#include "support/fake_http_server.h"
#include "support/scripted_save_dialog.h"

#include <QCheckBox>
#include <QImage>
#include "core/widgets/app_theme.h"
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// Answers at once with the path the test has set, and keeps the folder the panel asked to start
// in.
class ScriptedBackupPicker : public BackupFilePicker {
 public:
  Task<QString> pick(QPointer<QWidget>, QString startFolder) override {
    offeredFolder = startFolder;
    co_return answer;
  }
  QString answer;
  QString offeredFolder;
};

// Whether the widget as drawn has pixels of about that colour.
bool draws(QWidget* widget, const QColor& colour) {
  // Renders the widget itself, so the check sees the colours its style really paints and not those
  // it was asked for.
  const QImage drawn = widget->grab().toImage();
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      const QColor pixel = drawn.pixelColor(x, y);
      // The three channel differences are added up, which leaves room for blending at edges. For
      // the red (198, 40, 40) a pixel of (205, 50, 45) differs by 7 + 10 + 5 = 22 and counts as
      // the same. One such pixel is enough.
      if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
              std::abs(pixel.blue() - colour.blue()) < 40) {
        return true;
      }
    }
  }
  return false;
}

class BackupSyncContentTest : public ::testing::Test {
 protected:
  // The preferences are loaded before the first value is set, and the company id is in place
  // before a panel reads it.
  BackupSyncContentTest() {
    runTaskToCompletion(fixture.container.read(preferencesProvider)->load());
    set("company_id", QStringLiteral("cmp_77"));
  }

  std::shared_ptr<Preferences> preferences() { return fixture.container.read(preferencesProvider); }
  void set(const char* key, Preferences::Value value) {
    runTaskToCompletion(preferences()->set(QString::fromLatin1(key), std::move(value)));
  }
  BackupSyncContent* show() { return fixture.show(new BackupSyncContent(fixture.container)); }

  // The totals in order of id, so as the bills were added, and as short text: 700.0 reads "700"
  // and 80.5 stays "80.5".
  QStringList billTotals() {
    const auto rows = runTaskToCompletion(fixture.container.read(appDatabaseProvider)
                                              ->customSelect(QStringLiteral("SELECT total_amount FROM bills ORDER BY id"))
                                              .get());
    QStringList totals;
    for (const QueryRow& row : rows) totals << QString::number(row.read<double>(QStringLiteral("total_amount")));
    return totals;
  }

  // Sets only the total and the payment mode; the other columns get what the table gives them.
  void addBill(double total) {
    runTaskToCompletion(fixture.container.read(appDatabaseProvider)
                            ->customStatement(QStringLiteral("INSERT INTO bills (total_amount, payment_mode) VALUES (?, 'cash')"),
                                              {toSqlValue(total)}));
  }

  // The maker's requests come here only in tests that store this server's address in
  // maker_api_base_url.
  FakeHttpServer maker;
  // This and the save dialog stand before the fixture, whose initializer copies both pointers. The
  // test keeps its own, so it can change an answer while the panel is already shown.
  std::shared_ptr<ScriptedBackupPicker> picker = std::make_shared<ScriptedBackupPicker>();
  std::shared_ptr<ScriptedSaveDialog> saveDialog = std::make_shared<ScriptedSaveDialog>();
  // The overrides hold the interface types, so each scripted object is converted to a pointer to
  // its base.
  SettingsScreenFixture fixture{
      {backupFilePickerProvider.overrideWithValue(std::shared_ptr<BackupFilePicker>(picker)),
       saveFileDialogProvider.overrideWithValue(std::shared_ptr<SaveFileDialog>(saveDialog)),
       phpCloudServiceProvider.overrideWith([](Ref& ref) {
         // Built with a fixed account key and no source of ID tokens, so these tests need neither
         // the secure store nor a sign-in. The client, preferences and clock are the container's
         // own.
         return std::make_shared<PhpCloudService>(PhpCloudService::Dependencies{
             .http = ref.read(httpClientProvider),
             .preferences = ref.read(preferencesProvider),
             .clock = ref.read(clockProvider),
             .accountKey = []() -> Task<QString> { co_return QStringLiteral("shop-key"); },
             .idToken = {}});
       })}};
};

// No cloud choice is stored, so the panel opens on Drive; with no account there, the buttons that
// need one are off or hidden.
TEST_F(BackupSyncContentTest, DriveWithoutAnAccountOffersOnlySignInAndTheMakersServiceIsAlwaysReady) {
  set("backup_prefs_migrated_v3", true);
  set("backup_daily_enabled", true);
  set("backup_last_morvado_epoch", QDateTime(QDate(2026, 12, 14), QTime(9, 5)).toMSecsSinceEpoch());
  set("backup_last_drive_epoch", QDateTime(QDate(2026, 12, 13), QTime(20, 0)).toMSecsSinceEpoch());
  set("maker_api_base_url", maker.baseUrl().toString());
  auto* panel = show();

  // Each destination has its own last time, and the label shows that of the selected one. The
  // times were made from local dates, so the text is the same in any time zone.
  ASSERT_EVENTUALLY_EQ(panel->lastScheduledLabel()->text(), QStringLiteral("Last scheduled: Dec 13, 8:00 PM"));
  EXPECT_TRUE(panel->driveChoice()->isSelected());
  EXPECT_TRUE(panel->signInButton()->isVisible());
  EXPECT_FALSE(panel->backupNowButton()->isEnabled());
  EXPECT_FALSE(panel->cloudRestoreButton()->isEnabled());
  EXPECT_FALSE(panel->dailySwitch()->toggle()->isEnabled());
  EXPECT_FALSE(panel->runScheduledButton()->isVisible());
  EXPECT_EQ(panel->companyLine()->text(), QStringLiteral("Company: cmp_77"));
  // Drawn as buttons that cannot be pressed: neither the brand colour nor the restore's orange.
  EXPECT_FALSE(draws(panel->backupNowButton(), AppTheme::primaryOf(panel)));
  // A disabled button could still be painted in its full colour by a style sheet, which
  // isEnabled() would not tell.
  EXPECT_FALSE(draws(panel->cloudRestoreButton(), QColor(0xE6, 0x51, 0x00)));

  panel->makerChoice()->click();

  // The selection is awaited, as the click stores the choice first; the checks after it then read
  // the panel directly.
  ASSERT_EVENTUALLY(panel->makerChoice()->isSelected());
  EXPECT_EQ(preferences()->getString(QStringLiteral("backup_cloud_choice")), QStringLiteral("php"));
  EXPECT_TRUE(panel->backupNowButton()->isEnabled());
  EXPECT_TRUE(panel->cloudRestoreButton()->isEnabled());
  EXPECT_TRUE(panel->dailySwitch()->toggle()->isEnabled());
  EXPECT_TRUE(panel->runScheduledButton()->isVisible());
  EXPECT_EQ(panel->lastScheduledLabel()->text(), QStringLiteral("Last scheduled: Dec 14, 9:05 AM"));

  // The switch starts on, from the stored setting, so one click turns it off.
  panel->dailySwitch()->toggle()->click();
  ASSERT_EVENTUALLY(preferences()->getBool(QStringLiteral("backup_daily_enabled")) == false);
}

// The maker's service is chosen beforehand, and both of its answers are set before the panel is
// shown, as it may ask for the information on its own.
TEST_F(BackupSyncContentTest, BackupNowSendsASnapshotToTheMakersServiceAndShowsItsNewInformation) {
  set("maker_api_base_url", maker.baseUrl().toString());
  set("backup_cloud_choice", QStringLiteral("php"));
  addBill(250.0);
  maker.respond("POST", "/api/backup/upload.php", {.body = R"({"ok": true})"});
  maker.respond("GET", "/api/backup/info.php",
                {.body = R"({"lastBackupAt": "today", "sizeBytes": 2048, "deviceName": "Counter 1"})"});
  auto* panel = show();
  ASSERT_EVENTUALLY(panel->makerChoice()->isSelected());

  panel->backupNowButton()->click();

  ASSERT_EVENTUALLY_EQ(fixture.snackBarText(), QStringLiteral("✓ Morvado cloud backup complete!"));
  // The 2048 bytes of the answer are shown as 2048 / 1024 = 2.0 KB, beside the time and the device
  // name.
  ASSERT_EVENTUALLY_EQ(panel->cloudInfoLabel()->text(), QStringLiteral("Last: today   2.0 KB   Counter 1"));
  // The server also keeps the requests for information, so the upload is looked for by its method.
  const auto upload = std::find_if(maker.requests().begin(), maker.requests().end(),
                                   [](const HttpRequest& request) { return request.method == "POST"; });
  ASSERT_NE(upload, maker.requests().end());
  // What went up is a whole database holding the bill, taken through SQLite.
  EXPECT_TRUE(upload->body.contains("SQLite format 3"));
  // A manual backup is no scheduled one.
  EXPECT_FALSE(preferences()->containsKey(QStringLiteral("backup_last_morvado_epoch")));
}

// The refusal must come before the register's data is touched, so the bill of 700 has to be there
// afterwards.
TEST_F(BackupSyncContentTest, ARestoreFromAPickedFileAsksThenRefusesAFileThatIsNoDatabase) {
  addBill(700.0);
  picker->answer = QDir(fixture.folder.path()).filePath(QStringLiteral("ten.db"));
  QFile ten(picker->answer);
  ten.open(QIODevice::WriteOnly);
  // Ten bytes are fewer than the 16 of the header every SQLite file begins with.
  ten.write("0123456789");
  // Closing writes the buffered bytes out, so the restore finds all ten in the file.
  ten.close();
  auto* panel = show();

  panel->restoreFileButton()->click();
  ASSERT_EVENTUALLY(fixture.dialog(QStringLiteral("confirmRestoreDialog")) != nullptr);
  // The button reads as written, an "&" and no shortcut, and is red: it replaces the register's data.
  QPushButton* confirm = nullptr;
  // Found by the label as the owner reads it, with the doubled "&" already taken as one.
  for (QPushButton* button : fixture.dialog(QStringLiteral("confirmRestoreDialog"))->findChildren<QPushButton*>()) {
    if (SettingsScreenFixture::shownLabel(button) == QStringLiteral("Restore & Restart")) confirm = button;
  }
  ASSERT_NE(confirm, nullptr);
  // Qt takes a single "&" in a button's text as the mark of a shortcut and does not draw it;
  // doubled, it is drawn once.
  EXPECT_EQ(confirm->text(), QStringLiteral("Restore && Restart"));
  // Its colour is looked at only once the dialog is up.
  ASSERT_EVENTUALLY(confirm->isVisible());
  EXPECT_TRUE(draws(confirm, QColor(0xC6, 0x28, 0x28)));
  SettingsScreenFixture::press(fixture.dialog(QStringLiteral("confirmRestoreDialog")), QStringLiteral("Restore & Restart"));

  ASSERT_EVENTUALLY_EQ(fixture.snackBarText(),
                       QStringLiteral("Restore failed: Exception: The selected file is not a valid SQLite database backup."));
  // The picker was told to start in Downloads, where the panel's own backups are saved.
  EXPECT_EQ(picker->offeredFolder, fixture.folder.paths().downloadsDir);
  EXPECT_EQ(billTotals(), QStringList{"700"});
}

// Goes the whole way round: a backup of two bills is saved, a third bill is added, and the restore
// must bring back just the two.
TEST_F(BackupSyncContentTest, ADownloadedBackupRestoresFromItsZipWhateverTheCaseOfItsName) {
  addBill(120.0);
  addBill(80.5);
  auto* panel = show();
  panel->downloadButton()->click();
  ASSERT_EVENTUALLY(fixture.snackBarText().startsWith(QStringLiteral("✓ Backup saved to Downloads\n")));
  const QStringList saved = QDir(fixture.folder.paths().downloadsDir).entryList({QStringLiteral("morvado_backup_*.zip")});
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(fixture.snackBarText(),
            QStringLiteral("✓ Backup saved to Downloads\n") +
                QDir::toNativeSeparators(QDir(fixture.folder.paths().downloadsDir).filePath(saved.front())));

  // Added after the backup, so its absence at the end shows that the data was replaced and not
  // merged.
  addBill(999.0);
  picker->answer = QDir(fixture.folder.path()).filePath(QStringLiteral("SHOP.ZIP"));
  // The copy has the same bytes under a name in capitals, so a check for ".zip" that minds the
  // case would turn it down. QFile::copy does not overwrite, so the name must be free.
  QFile::copy(QDir(fixture.folder.paths().downloadsDir).filePath(saved.front()), picker->answer);
  panel->restoreFileButton()->click();
  ASSERT_EVENTUALLY(fixture.dialog(QStringLiteral("confirmRestoreDialog")) != nullptr);
  SettingsScreenFixture::press(fixture.dialog(QStringLiteral("confirmRestoreDialog")), QStringLiteral("Restore & Restart"));

  ASSERT_EVENTUALLY_EQ(fixture.snackBarText(), QStringLiteral("✓ Restore complete — please restart the app."));
  EXPECT_EQ(billTotals(), (QStringList{"120", "80.5"}));
}

// Covers both answers to the save dialog that opens when Downloads fails: first none, then a path.
TEST_F(BackupSyncContentTest, WhenDownloadsCannotBeWrittenTheOwnerChoosesWhereTheBackupGoes) {
  addBill(64.0);
  // Downloads is a file here, so no folder can be made or written there.
  const QString downloads = fixture.folder.paths().downloadsDir;
  // The folder has to go first, as a file cannot take the name of a folder that exists.
  QDir(downloads).removeRecursively();
  QFile blocker(downloads);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  auto* panel = show();

  // With no path chosen, the backup ends as cancelled and says so, and the button can be used
  // again.
  saveDialog->answer.clear();
  QTest::mouseClick(panel->downloadButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(fixture.snackBarText(), QStringLiteral("Backup failed: Exception: Backup cancelled."));
  EXPECT_EQ(saveDialog->askedTitle, QStringLiteral("Save Morvado backup"));
  EXPECT_TRUE(saveDialog->askedName.startsWith(QStringLiteral("morvado_backup_")));

  // The name is given without an ending, and the backup adds it: "shop copy" becomes "shop
  // copy.zip".
  saveDialog->answer = QDir(fixture.folder.path()).filePath(QStringLiteral("shop copy"));
  QTest::mouseClick(panel->downloadButton(), Qt::LeftButton);
  const QString saved = saveDialog->answer + QStringLiteral(".zip");
  ASSERT_EVENTUALLY_EQ(fixture.snackBarText(),
                       QStringLiteral("✓ Backup saved to Downloads\n") + QDir::toNativeSeparators(saved));
  EXPECT_TRUE(zipEntryNames(saved).contains(QStringLiteral("data/cartello.sqlite")));
  // The export writes whole amounts with one decimal, so 64 stands there as 64.0.
  EXPECT_TRUE(zipEntry(saved, QStringLiteral("data/sales_export.csv")).contains(",64.0,"));
}

// Calls the service directly, as the test needs the result of each call: true for a backup made,
// false for one turned down.
TEST_F(BackupSyncContentTest, ASecondBackupAskedForWhileOneRunsIsTurnedDown) {
  addBill(1.0);
  const auto service = fixture.container.read(backupServiceProvider);
  std::optional<bool> first;
  std::optional<bool> second;
  auto* panel = show();
  // Pointer and context are passed as parameters, which a coroutine keeps in its frame; captures
  // would be gone with the lambda at the end of this statement.
  spawn([](std::shared_ptr<BackupService> backups, QPointer<QWidget> context, std::optional<bool>* out) -> Task<void> {
    *out = co_await backups->createBackup(context);
  }(service, panel, &first));
  spawn([](std::shared_ptr<BackupService> backups, QPointer<QWidget> context, std::optional<bool>* out) -> Task<void> {
    *out = co_await backups->createBackup(context);
  }(service, panel, &second));
  // Waits for both, as each task writes through a pointer to a local of this test.
  ASSERT_EVENTUALLY(first.has_value() && second.has_value());
  EXPECT_TRUE(*first);
  EXPECT_FALSE(*second);
  // The refused call must leave no archive of its own behind.
  EXPECT_EQ(QDir(fixture.folder.paths().downloadsDir).entryList({QStringLiteral("*.zip")}).size(), 1);
}

// The language changes while the panel is open, so the same buttons must take new texts without
// being built again.
TEST_F(BackupSyncContentTest, TheLocalBackupButtonsSpeakTheChosenLanguage) {
  auto* panel = show();
  EXPECT_EQ(panel->downloadButton()->text(), QStringLiteral("Download backup (ZIP to Downloads)"));
  EXPECT_EQ(panel->restoreFileButton()->text(), QStringLiteral("Restore from backup file"));

  runTaskToCompletion(fixture.container.notifier(appLanguageProvider)->setLanguage(AppLanguage::ta));
  ASSERT_EVENTUALLY_EQ(panel->downloadButton()->text(), QStringLiteral("காப்புப்பிரதியைப் பதிவிறக்கு (Downloads-க்கு ZIP)"));
  EXPECT_EQ(panel->restoreFileButton()->text(), QStringLiteral("காப்புப்பிரதிக் கோப்பிலிருந்து மீட்டமை"));
}

}  // namespace
}  // namespace morvado::testing
