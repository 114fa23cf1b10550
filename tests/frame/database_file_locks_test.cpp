// Every file dialog the register opens, opened on a folder that holds its
// database, leaves the register's locks on the file and its "-shm": another
// program that reads the file meanwhile leaves the write-ahead log alone, and a
// write made after the dialogs is in the file once the register is killed. The
// print dialog of bills and labels counts among them: printing to a file, its
// name's completer lists the folder typed and its "..." opens a file dialog.
#include "app/app_root.h"
#include "app/pos_app.h"
#include "core/database/app_database.h"
#include "core/database/database_file_claim.h"
#include "core/database/generated/categories_table.h"
#include "core/router/router_view.h"
#include "core/utils/run_task.h"
#include "features/hardware/data/pdf_document_actions.h"
#include "features/settings/presentation/settings_routes.h"
#include "features/waiter/data/waiter_mode.h"
#include "support/fake_clock.h"
#include "support/posctl_run.h"
#include "support/posix_locks.h"
#include "running_engine.h"
#include "support/qt_print.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>
#include <stdexcept>
#include <iostream>
#include <cstring>
#include <string>

namespace morvado::testing {
namespace {

constexpr char kFolderVariable[] = "MORVADO_DIALOG_LOCKS_FOLDER";
constexpr char kDialogVariable[] = "MORVADO_DIALOG_LOCKS_DIALOG";
// Starts the child's lines to the parent, among what GoogleTest prints.
constexpr char kSaid[] = "@@ ";
const QString kWrittenCategory = QStringLiteral("Written after the dialogs");

// Every folder the register starts a dialog in is the database's: Downloads is the documents folder, and so is the
// working folder the pickers without a folder of their own open in.
AppPaths registerPaths(const QString& folder) {
  AppPaths paths = AppPaths::under(folder);
  paths.downloadsDir = paths.documentsDir;
  return paths;
}

QString databaseOf(const QString& folder) {
  return QDir(registerPaths(folder).documentsDir).filePath(QString::fromLatin1(kDatabaseFileName));
}

void go(AppRoot& root, const QString& location) {
  qobject_cast<PosApp*>(root.bootstrap()->current())->routerView()->router().go(location);
}

template <class W>
W* shownChild(QWidget* root, const std::function<bool(W*)>& wanted) {
  for (W* widget : root->findChildren<W*>()) {
    if (widget->isVisible() && wanted(widget)) return widget;
  }
  return nullptr;
}

void clickWhenShown(QWidget* root, const std::function<bool(QAbstractButton*)>& wanted) {
  QAbstractButton* button = nullptr;
  ASSERT_EVENTUALLY((button = shownChild<QAbstractButton>(root, wanted)) != nullptr);
  QApplication::processEvents();
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

auto named(const char* name) {
  return [name](QAbstractButton* button) { return button->objectName() == QLatin1String(name); };
}
auto labelled(const char* text) {
  return [text](QAbstractButton* button) { return button->text() == QLatin1String(text); };
}
auto tipped(const char* tip) {
  return [tip](QAbstractButton* button) { return button->toolTip() == QLatin1String(tip); };
}

QFileDialog* shownFileDialog() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QFileDialog*>(window); dialog && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

QPrintDialog* shownPrintDialog() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QPrintDialog*>(window); dialog && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// The dialog in front: a file dialog, or else the print dialog.
QDialog* frontDialog() {
  if (QFileDialog* files = shownFileDialog()) return files;
  return shownPrintDialog();
}

QMenu* shownMenu() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* menu = qobject_cast<QMenu*>(window); menu && menu->isVisible()) return menu;
  }
  return nullptr;
}

struct DialogOpener {
  const char* name;
  std::function<void(AppRoot&)> open;
};

// A bill's print dialog, set to print to a file whose name is typed up to the database's folder and "cartello".
void openPrintToFile(AppRoot& root) {
  spawn(printPdfDocument(root.container().read(platformMessengerProvider), QByteArrayLiteral("%PDF-1.4\n"),
                         QStringLiteral("Bill")));
  QPrintDialog* print = nullptr;
  ASSERT_EVENTUALLY((print = shownPrintDialog()) != nullptr);
  auto* printers = print->findChild<QComboBox*>(QStringLiteral("printers"));
  auto* name = print->findChild<QLineEdit*>(QStringLiteral("filename"));
  ASSERT_NE(printers, nullptr);
  ASSERT_NE(name, nullptr);
  printers->setCurrentIndex(printers->count() - 1);  // "Print to File (PDF)" comes last
  ASSERT_EVENTUALLY(name->isVisible());
  name->clear();
  QTest::keyClicks(name, QDir(QDir::currentPath()).filePath(QStringLiteral("cartello")));
}

// Each dialog as the owner opens it in the window.
const std::vector<DialogOpener>& openers() {
  static const std::vector<DialogOpener> all{
      {"export save dialog",
       [](AppRoot& root) {
         go(root, QStringLiteral("/reports"));
         clickWhenShown(&root, named("reportsDownload"));
         QMenu* menu = nullptr;
         ASSERT_EVENTUALLY((menu = shownMenu()) != nullptr);
         QApplication::processEvents();
         for (QAction* action : menu->actions()) {
           if (action->text() == QStringLiteral("GST / HSN CSV")) {
             QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
           }
         }
       }},
      {"restore picker",
       [](AppRoot& root) {
         go(root, settingsLocation(SettingsCategory::backup));
         clickWhenShown(&root, named("restoreBackupFileButton"));
       }},
      {"logo picker",
       [](AppRoot& root) {
         go(root, settingsLocation(SettingsCategory::business));
         clickWhenShown(&root, named("logoBox"));
       }},
      {"items file picker",
       [](AppRoot& root) {
         go(root, QStringLiteral("/items"));
         clickWhenShown(&root, tipped("Import products (Excel or CSV)"));
         QWidget* sheet = nullptr;
         ASSERT_EVENTUALLY((sheet = QApplication::activeModalWidget()) != nullptr);
         clickWhenShown(sheet, named("importFile"));
       }},
      {"item picture picker",
       [](AppRoot& root) {
         go(root, QStringLiteral("/items"));
         clickWhenShown(&root, named("inventory_add"));
         QWidget* editor = nullptr;
         ASSERT_EVENTUALLY((editor = QApplication::activeModalWidget()) != nullptr);
         clickWhenShown(editor, labelled("Choose"));
       }},
      {"print to file name", openPrintToFile},
      {"print to file browser",
       [](AppRoot& root) {
         openPrintToFile(root);
         // Queued: a dialog that runs its own event loop would hold this one up inside the click.
         QAbstractButton* browse = shownPrintDialog()->findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
         ASSERT_NE(browse, nullptr);
         QMetaObject::invokeMethod(browse, &QAbstractButton::click, Qt::QueuedConnection);
         ASSERT_EVENTUALLY(shownFileDialog() != nullptr);
       }},
  };
  return all;
}

std::string nextLine() {
  std::string line;
  std::getline(std::cin, line);
  return line;
}

const DialogOpener& openerNamed(const QString& name) {
  for (const DialogOpener& opener : openers()) {
    if (name == QLatin1String(opener.name)) return opener;
  }
  throw std::invalid_argument("no dialog " + name.toStdString());
}

// The register, in the real window: opens the dialog, says so and waits for the parent's word before it cancels
// it; then writes once and waits to be killed.
TEST(DatabaseFileLocks, ChildOpensAFileDialogThenWrites) {
  const QString folder = qEnvironmentVariable(kFolderVariable);
  if (folder.isEmpty()) GTEST_SKIP() << "runs only as the child of FileDialogs.LeaveTheLocksAndALaterWriteSurvivesAKill";
  const QString dialogName = qEnvironmentVariable(kDialogVariable);
  const DialogOpener& opener = openerNamed(dialogName);
  WaiterMode::active().set(false);
  const AppPaths paths = registerPaths(folder);
  QDir().mkpath(paths.documentsDir);
  QDir::setCurrent(paths.documentsDir);
  std::vector<ProviderOverride> overrides{appPathsProvider.overrideWithValue(paths),
                                          clockProvider.overrideWithValue(std::make_shared<FakeClock>())};
  // Printing goes through the PDF plugin.
  std::optional<RunningEngine> plugins;
  if (dialogName.startsWith(QLatin1String("print"))) {
    plugins.emplace();
    overrides.push_back(platformMessengerProvider.overrideWithValue(plugins->messenger()));
  }
  AppRoot root(std::move(overrides));
  root.resize(1366, 768);
  root.show();
  const QString database = databaseOf(folder);
  ASSERT_EVENTUALLY_EQ(root.bootstrap()->screen(), AppBootstrap::Screen::register_);
  ASSERT_EVENTUALLY(QFile::exists(database + QStringLiteral("-shm")));

  opener.open(root);
  QDialog* dialog = nullptr;
  ASSERT_EVENTUALLY((dialog = frontDialog()) != nullptr);
  // Listed, with the types of the database and its companions worked out.
  auto* model = dialog->findChild<QFileSystemModel*>();
  ASSERT_NE(model, nullptr);
  ASSERT_EVENTUALLY(!model->type(model->index(database)).isEmpty() &&
                    !model->type(model->index(database + QStringLiteral("-wal"))).isEmpty() &&
                    !model->type(model->index(database + QStringLiteral("-shm"))).isEmpty());
  std::cout << kSaid << "open" << std::endl;
  ASSERT_EQ(nextLine(), "cancel");
  dialog->reject();
  if (QPrintDialog* print = shownPrintDialog()) print->reject();
  ASSERT_EVENTUALLY(frontDialog() == nullptr);
  std::cout << kSaid << "closed" << std::endl;
  ASSERT_EQ(nextLine(), "write");
  const auto db = root.container().read(appDatabaseProvider);
  runTaskToCompletion(db->insert(db->categories(), CategoriesCompanion::insert(kWrittenCategory)));
  std::cout << kSaid << "written" << std::endl;
  nextLine();  // killed before a line comes
}

// Choosing the open database's own file (typed into the restore picker, say) is refused: nothing but SQLite may open
// it, and a restore of the register onto itself would go through a handle that drops its locks.
TEST(DatabaseFileLocks, ADialogRefusesTheOpenDatabasesOwnFiles) {
  WaiterMode::active().set(false);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const AppPaths paths = registerPaths(folder.path());
  QDir().mkpath(paths.dataDir);
  QFile preferences(QDir(paths.dataDir).filePath(QStringLiteral("preferences.json")));
  ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
  preferences.write(R"({"business_type_v1": "retail", "onboarding_welcome_tour_completed": true})");
  preferences.close();
  AppRoot root({appPathsProvider.overrideWithValue(paths), clockProvider.overrideWithValue(std::make_shared<FakeClock>())});
  root.resize(1366, 768);
  root.show();
  const QString database = databaseOf(folder.path());
  ASSERT_EVENTUALLY_EQ(root.bootstrap()->screen(), AppBootstrap::Screen::register_);
  ASSERT_EVENTUALLY(QFile::exists(database + QStringLiteral("-shm")));
  openerNamed(QStringLiteral("restore picker")).open(root);
  QFileDialog* dialog = nullptr;
  ASSERT_EVENTUALLY((dialog = shownFileDialog()) != nullptr);

  for (const QString& chosen : {database, database + QStringLiteral("-wal"), database + QStringLiteral("-shm")}) {
    SCOPED_TRACE(chosen.toStdString());
    dialog->selectFile(chosen);
    QMetaObject::invokeMethod(dialog, "accept");
    QWidget* refusal = nullptr;
    ASSERT_EVENTUALLY((refusal = dialog->findChild<QWidget*>(QStringLiteral("databaseFileRefusal"))) != nullptr &&
                      refusal->isVisible());
    EXPECT_TRUE(dialog->isVisible());
    refusal->close();
    ASSERT_EVENTUALLY(dialog->findChild<QWidget*>(QStringLiteral("databaseFileRefusal")) == nullptr);
  }
  dialog->reject();
}

class RegisterProcess {
 public:
  RegisterProcess(const QString& folder, const char* dialog) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kFolderVariable, folder);
    environment.insert(kDialogVariable, QString::fromLatin1(dialog));
    process_.setProcessEnvironment(environment);
    process_.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=DatabaseFileLocks.ChildOpensAFileDialogThenWrites")});
  }
  ~RegisterProcess() {
    process_.kill();
    process_.waitForFinished();
  }

  qint64 pid() const { return process_.processId(); }
  // The child's next word to the parent; empty when it ended first.
  QString nextLine() {
    for (;;) {
      while (!process_.canReadLine() && process_.waitForReadyRead(120'000)) {
      }
      if (!process_.canReadLine()) return {};
      const QString line = QString::fromUtf8(process_.readLine()).trimmed();
      if (line.startsWith(QLatin1String(kSaid))) return line.mid(int(strlen(kSaid)));
    }
  }
  void say(const char* word) {
    process_.write(QByteArray(word) + '\n');
    process_.waitForBytesWritten();
  }
  void kill() {
    process_.kill();  // SIGKILL
    process_.waitForFinished();
  }
  QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }

 private:
  QProcess process_;
};

class FileDialogs : public ::testing::TestWithParam<const char*> {};

TEST_P(FileDialogs, LeaveTheLocksAndALaterWriteSurvivesAKill) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QDir().mkpath(registerPaths(folder.path()).dataDir);
  QFile preferences(QDir(registerPaths(folder.path()).dataDir).filePath(QStringLiteral("preferences.json")));
  ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
  preferences.write(R"({"business_type_v1": "retail", "onboarding_welcome_tour_completed": true})");
  preferences.close();
  const QString database = databaseOf(folder.path());

  RegisterProcess register_(folder.path(), GetParam());
  ASSERT_EQ(register_.nextLine(), QStringLiteral("open")) << register_.errors().toStdString();
  EXPECT_GT(posixLocksHeld(register_.pid(), database), 0);
  EXPECT_GT(posixLocksHeld(register_.pid(), database + QStringLiteral("-shm")), 0);
  register_.say("cancel");
  ASSERT_EQ(register_.nextLine(), QStringLiteral("closed")) << register_.errors().toStdString();
  EXPECT_GT(posixLocksHeld(register_.pid(), database), 0);
  EXPECT_GT(posixLocksHeld(register_.pid(), database + QStringLiteral("-shm")), 0);
  EXPECT_THROW(DatabaseFileClaim::claim(database), DatabaseInUseException);

  // Another program reads the file and closes it: it must not take itself for the last one.
  const PosctlRun report = runPosctl({QStringLiteral("report"), database, QStringLiteral("--from"), QStringLiteral("2020-01-01"),
                                      QStringLiteral("--to"), QStringLiteral("2030-12-31"), QStringLiteral("--query"),
                                      QStringLiteral("daily")});
  ASSERT_EQ(report.exitCode, 0) << report.err.toStdString();
  EXPECT_TRUE(QFile::exists(database + QStringLiteral("-wal")));

  register_.say("write");
  ASSERT_EQ(register_.nextLine(), QStringLiteral("written")) << register_.errors().toStdString();
  register_.kill();

  AppDatabase reopened(LazyConnection::forFile(database));
  const std::vector<Category> categories =
      runTaskToCompletion(reopened.select(reopened.categories()).where(reopened.categories().name.equals(kWrittenCategory)).get());
  runTaskToCompletion(reopened.close());
  EXPECT_EQ(categories.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(OfTheRegister, FileDialogs,
                         ::testing::Values("export save dialog", "restore picker", "logo picker", "items file picker",
                                           "item picture picker", "print to file name", "print to file browser"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           QString name = QString::fromLatin1(info.param);
                           name.remove(QLatin1Char(' '));
                           return name.toStdString();
                         });

}  // namespace
}  // namespace morvado::testing
