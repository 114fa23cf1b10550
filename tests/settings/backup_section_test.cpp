/*
 * Clicks the backup button of a BackupSection and checks the outcome for a chosen path and for a
 * cancelled dialog. A scripted dialog takes the place of the real one through its provider, so its
 * answer has to be set before the click. The outcome arrives later, which is why the tests wait
 * for it with the EVENTUALLY macros.
 */
#include "core/database/app_database.h"
#include "core/services/backup/database_backup.h"
#include "core/widgets/save_file_dialog.h"
#include "features/settings/presentation/backup_section.h"
#include "settings/settings_screen_fixture.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::SettingsScreenFixture;

// Answers the save dialog with a fixed path and keeps the name it proposed.
class ScriptedSaveDialog : public SaveFileDialog {
 public:
  // The proposed name is stored before the answer is returned, so a non-empty name also proves
  // that the dialog was asked.
  Task<QString> askSavePath(QPointer<QWidget>, QString, QString suggestedName, QString) override {
    proposed = suggestedName;
    co_return answer;
  }
  // Left empty, it stands for a cancelled dialog.
  QString answer;
  QString proposed;
};

struct BackupSectionTest : ::testing::Test {
  // Must come before fixture, whose initializer uses it.
  std::shared_ptr<ScriptedSaveDialog> dialog = std::make_shared<ScriptedSaveDialog>();
  SettingsScreenFixture fixture{{saveFileDialogProvider.overrideWithValue(std::shared_ptr<SaveFileDialog>(dialog))}};
};

TEST_F(BackupSectionTest, BackUpNowWritesARestorableCopyWhereTheOwnerChose) {
  const std::shared_ptr<AppDatabase> database = fixture.container.read(appDatabaseProvider);
  runTaskToCompletion(database->customStatement(
      QStringLiteral("INSERT INTO bills (total_amount, payment_mode) VALUES (250.0, 'cash')")));
  // Given without a suffix; the backup is expected to add ".sqlite" itself.
  dialog->answer = QDir(fixture.folder.path()).filePath(QStringLiteral("pen_drive/shop"));
  auto* section = fixture.show(new BackupSection(fixture.container));

  section->backupButton()->click();

  const QString written = dialog->answer + QStringLiteral(".sqlite");
  ASSERT_EVENTUALLY_EQ(fixture.snackBarText(), QStringLiteral("✓ Backup saved to ") + QDir::toNativeSeparators(written));
  EXPECT_TRUE(dialog->proposed.startsWith(QStringLiteral("morvado_backup_")));
  EXPECT_NO_THROW(runTaskToCompletion(checkRestorable(written, defaultSqliteLibraryNames())));
}

TEST_F(BackupSectionTest, ACancelledSaveDialogWritesNothingAndSaysNothing) {
  auto* section = fixture.show(new BackupSection(fixture.container));
  section->backupButton()->click();
  ASSERT_EVENTUALLY(!dialog->proposed.isEmpty());
  // Lets pending events run after the cancelled answer, so a late message or file could still
  // appear before the checks.
  QCoreApplication::processEvents();
  EXPECT_TRUE(fixture.snackBarText().isEmpty());
  // The trailing star also catches files SQLite keeps beside a database. Files without "backup" in
  // their name do not count.
  EXPECT_TRUE(QDir(fixture.folder.path()).entryList({QStringLiteral("*.sqlite*")}, QDir::Files).filter("backup").isEmpty());
}

}  // namespace
}  // namespace morvado
