// The register's files hold customers' names, phones and GSTINs: each file it
// writes is its owner's alone (0600) and so is each folder of its own (0700),
// under the umask most accounts have (022), and a file an older register left
// readable by others is tightened when it is next opened or written.
#include "core/database/app_database.h"
#include "core/database/database_connection.h"
#include "core/database/generated/categories_table.h"
#include "core/utils/run_task.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/export_file_saver.h"
#include "features/inventory/data/item_image_storage.h"
#include "support/fake_clock.h"
#include "support/scripted_save_dialog.h"
#include "support/temp_app_folder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// The permission bits of a file or folder as the system keeps them.
unsigned modeOf(const QString& path) {
  struct stat status {};
  // A failed stat gives 0, which equals neither 0600 nor 0700, so a path that cannot be read fails
  // the comparison.
  if (::stat(QFile::encodeName(path).constData(), &status) != 0) return 0;
  return status.st_mode & 0777U;
}

class OwnerOnlyFiles : public ::testing::Test {
 protected:
  // The umask belongs to the whole process, so the old one is kept and put back for later tests.
  // Under 022 a file created with the usual 0666 ends up 0644, so 0600 can only come from the code
  // under test.
  void SetUp() override { previous = ::umask(022); }
  void TearDown() override { ::umask(previous); }

  // A write, not just an open, is needed for SQLite to have put the -wal and -shm files beside the
  // database.
  static void writeCategory(const std::shared_ptr<AppDatabase>& db) {
    runTaskToCompletion(db->insert(db->categories(), CategoriesCompanion::insert(QStringLiteral("Tea"))));
  }
  static void expectOwnerOnly(const QString& path, unsigned mode = 0600) {
    // A failed ASSERT returns from this helper only; the calling test goes on with its next check.
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_EQ(modeOf(path), mode) << path.toStdString();
  }

  // Built before SetUp runs, so its constructor still works under the process's earlier umask.
  TempAppFolder folder;
  mode_t previous = 0;
};

TEST_F(OwnerOnlyFiles, TheDatabaseAndItsWalAndShmAreTheOwnersAlsoWhenAnOlderRegisterLeftItOpen) {
  const QString file = QDir(folder.paths().documentsDir).filePath(QStringLiteral("cartello.sqlite"));
  // The order matters: the first round creates the file that the second one loosens to 0644 before
  // opening it again.
  for (const bool olderFile : {false, true}) {
    SCOPED_TRACE(olderFile ? "a file readable by others" : "a new file");
    if (olderFile) ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                                QFile::ReadOther));
    auto db = std::make_shared<AppDatabase>(LazyConnection::forFile(file));
    writeCategory(db);
    // Checked while the database is open, because SQLite normally removes the -wal and -shm files
    // when the last connection closes. The empty suffix stands for the database file itself.
    for (const char* suffix : {"", "-wal", "-shm"}) expectOwnerOnly(file + QLatin1String(suffix));
    runTaskToCompletion(db->close());
  }
}

TEST_F(OwnerOnlyFiles, PreferencesPicturesAndExportsAreTheOwners) {
  const QString preferencesFile = folder.preferencesFile();
  {
    QFile older(preferencesFile);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("{}");
  }
  // Makes sure the file really starts out readable by others (0666 less 022 is 0644); otherwise
  // the check after the save would prove no tightening.
  ASSERT_EQ(modeOf(preferencesFile), 0644U);
  auto preferences = std::make_shared<Preferences>(preferencesFile);
  runTaskToCompletion(preferences->load());
  ASSERT_TRUE(runTaskToCompletion(preferences->setString(QStringLiteral("shop_name"), QStringLiteral("Meena Stores"))));
  expectOwnerOnly(preferencesFile);
  expectOwnerOnly(folder.paths().dataDir, 0700);

  auto clock = std::make_shared<FakeClock>();
  ItemImageStorage pictures(folder.paths(), clock, nullptr);
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::green);
  // The picture is encoded in memory, so the storage gets real PNG bytes and the only picture file
  // to check is the one it writes.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  const std::optional<QString> stored = runTaskToCompletion(pictures.saveImageBytes(png, QStringLiteral("TEA1")));
  ASSERT_TRUE(stored);
  expectOwnerOnly(*stored);
  expectOwnerOnly(pictures.folder(), 0700);

  auto dialog = std::make_shared<ScriptedSaveDialog>();
  // The scripted dialog returns this path in place of a user's choice, and the same path is
  // checked after the export.
  dialog->answer = folder.path() + QStringLiteral("/customers.csv");
  auto overrides = folder.overrides();
  // The overrides have to be complete before the container is built from them.
  overrides.push_back(saveFileDialogProvider.overrideWithValue(std::shared_ptr<SaveFileDialog>(dialog)));
  overrides.push_back(clockProvider.overrideWithValue(clock));
  ProviderContainer container(overrides);
  QWidget window;
  SnackBarMessenger::install(&window, clock);
  ASSERT_TRUE(runTaskToCompletion(container.read(exportFileSaverProvider)
                                      ->saveText(QStringLiteral("Name,Phone\r\nMeena,98400 11111"), &window,
                                                 QStringLiteral("Export customers"), QStringLiteral("customers.csv"))));
  expectOwnerOnly(dialog->answer);
}

}  // namespace
}  // namespace morvado::testing
