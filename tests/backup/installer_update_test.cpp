// The one-click update: the installer downloaded from a loopback server into
// the app's folder and checked, the database copied before it, the Windows-only
// steps refused on this computer, and the database opened again after a
// failure. A scripted InstallerPlatform stands in for Windows where a test must
// get past the signature check.
#include "core/database/app_database.h"
#include "core/services/database_file_turns.h"
#include "core/services/update/installer_platform.h"
#include "core/services/update/update_notifier.h"
#include "core/services/update/windows_updater.h"
#include "core/widgets/update/update_dialog.h"
#include "core/widgets/update/windows_update_flow.h"
#include "features/backup/presentation/backup_service.h"
#include "settings/settings_screen_fixture.h"
#include "support/fake_http_server.h"
#include "support/recording_url_launcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

// "MZ" and then filler, as long as asked.
QByteArray windowsProgram(qint64 size) {
  // The first two bytes are written without a check, so the size must be at least 2.
  QByteArray bytes(size, 'x');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  return bytes;
}

// Stands in for Windows: the signature check passes unless told otherwise, and the
// start is refused by this computer's own layer unless `starts` is set.
class ScriptedInstallerPlatform : public InstallerPlatform {
 public:
  // Notes each request, so tests read the number of checks from the list, and an empty list shows
  // that a download was refused before its signature was looked at.
  Task<void> verifySignature(QString file, QString publisher) const override {
    checked.push_back({file, publisher});
    co_return;
  }
  // Hands over to the real layer unless starts is set. On a computer other than Windows that call
  // throws, which gives a test a start that fails after the signature has passed. With starts set
  // nothing is run and the call is noted instead.
  void startInstaller(const QString& file, const QStringList& arguments) const override {
    if (!starts) return systemInstallerPlatform()->startInstaller(file, arguments);
    started.push_back({file, arguments});
    // Read at the moment of the start: a look afterwards could not tell whether the database was
    // closed before the installer or after it.
    databaseClosedAtStart = database && database->isClosed();
  }

  bool starts = false;
  // Holding the object keeps it alive after the app has opened another database, so a test can
  // still ask whether this one was closed.
  std::shared_ptr<AppDatabase> database;
  mutable std::vector<std::pair<QString, QString>> checked;
  mutable std::vector<std::pair<QString, QStringList>> started;
  mutable bool databaseClosedAtStart = false;
};

class AnnouncedUpdate : public UpdateNotifier {
 public:
  // The site is handed in because the loopback server's address is known only at run time. The
  // installer's path has to equal kInstallerPath, the one the tests register an answer for.
  explicit AnnouncedUpdate(const QString& site) {
    UpdateState state;
    state.updateAvailable = true;
    state.currentVersion = QStringLiteral("1.4.2");
    state.latestVersion = QStringLiteral("1.5.0");
    state.installerUrl = site + QStringLiteral("/downloads/Morvado-1.5.0-windows-setup.exe");
    state.downloadUrl = site + QStringLiteral("/download?platform=windows");
    setState(state);
  }
};

constexpr char kInstallerPath[] = "/downloads/Morvado-1.5.0-windows-setup.exe";

class InstallerUpdateTest : public ::testing::Test {
 protected:
  InstallerUpdateTest() {
    // One bill marks the data: a count of 1 in a copy, or in the database opened again, shows that
    // the content came along.
    runTaskToCompletion(database()->customStatement(
        QStringLiteral("INSERT INTO bills (total_amount, payment_mode) VALUES (250.0, 'cash')")));
  }

  QString site() const { return server.baseUrl().toString(QUrl::StripTrailingSlash); }
  // Asks the container each time instead of keeping a pointer, so after a failed update it gives
  // the newly opened database.
  std::shared_ptr<AppDatabase> database() { return fixture.container.read(appDatabaseProvider); }
  std::int64_t billCount() { return billsIn(*database()); }
  static std::int64_t billsIn(const AppDatabase& in) {
    const auto rows = runTaskToCompletion(in.customSelect(QStringLiteral("SELECT COUNT(*) AS n FROM bills")).get());
    return rows.front().read<std::int64_t>(QStringLiteral("n"));
  }

  // For tests that call single steps of the update; the button's flow takes its updater from the
  // provider below. The cap can be lowered so that a few megabytes are already too many, and
  // exitApp notes the code instead of ending the test process.
  WindowsUpdater updater(std::shared_ptr<InstallerPlatform> with, qint64 most = WindowsUpdater::kMostInstallerBytes) {
    return WindowsUpdater({.http = fixture.container.read(httpClientProvider),
                           .clock = fixture.clock,
                           .paths = fixture.folder.paths(),
                           .platform = std::move(with),
                           .mostInstallerBytes = most,
                           .exitApp = [this](int code) { exitCodes.push_back(code); }});
  }
  QString updatesFolder() const { return QDir(fixture.folder.paths().dataDir).filePath(QStringLiteral("updates")); }
  QString copiesFolder() const {
    return QDir(fixture.folder.paths().documentsDir).filePath(QStringLiteral("Morvado Backups"));
  }

  // "Update now" pressed in the update dialog, as the owner does it.
  void pressUpdateNow() {
    // The click can return long before the update is done, since the rest runs in the event loop;
    // callers therefore wait for a dialog, a request or a message. The dialog deletes itself on
    // closing.
    auto* dialog = new UpdateDialog(fixture.container.notifier(updateProvider), &fixture.container, &fixture.host);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->updateButton()->click();
  }
  // Empty while no failure dialog is open, so tests can wait for it to be filled. The Exception
  // prefix tells the message from other labels.
  QString failureText() {
    QDialog* failure = fixture.dialog(QStringLiteral("updateFailureDialog"));
    if (failure == nullptr) return {};
    QString text;
    for (const QLabel* label : failure->findChildren<QLabel*>()) {
      if (label->text().startsWith(QStringLiteral("Exception: "))) text = label->text();
    }
    return text;
  }

  FakeHttpServer server;
  std::shared_ptr<ScriptedInstallerPlatform> platform = std::make_shared<ScriptedInstallerPlatform>();
  // What "Update now" runs on: this computer's own layer unless a test trusts the installer.
  std::shared_ptr<InstallerPlatform> flowPlatform = systemInstallerPlatform();
  std::shared_ptr<RecordingUrlLauncher> launcher = std::make_shared<RecordingUrlLauncher>();
  std::vector<int> exitCodes;
  // Has to stay the last member: its overrides capture this and use the server, flowPlatform,
  // launcher and exitCodes, which therefore exist before it and outlive it.
  SettingsScreenFixture fixture{{
      updateProvider.overrideWith([this](Ref&) { return std::make_shared<AnnouncedUpdate>(site()); }),
      urlLauncherProvider.overrideWithValue(std::shared_ptr<UrlLauncher>(launcher)),
      windowsUpdaterProvider.overrideWith([this](Ref& ref) {
        // flowPlatform is copied into the updater when this runs, so a test has to set it before
        // the provider is first read.
        return std::make_shared<WindowsUpdater>(WindowsUpdater::Dependencies{
            .http = ref.read(httpClientProvider),
            .clock = ref.read(clockProvider),
            .paths = ref.read(appPathsProvider),
            .platform = flowPlatform,
            .exitApp = [this](int code) { exitCodes.push_back(code); }});
      }),
  }};
};

TEST_F(InstallerUpdateTest, TheInstallerIsDownloadedIntoTheUpdatesFolderWithItsProgressAndChecked) {
  const QByteArray installer = windowsProgram(2 * 1024 * 1024 + 17);
  server.respond("GET", kInstallerPath, {.body = installer});
  server.respond("GET", "/unsized.exe", {.body = installer, .withoutLength = true});

  std::vector<std::optional<double>> fractions;
  const QString file = runTaskToCompletion(updater(platform).download(
      site() + kInstallerPath, [&](std::optional<double> fraction) { fractions.push_back(fraction); },
      QStringLiteral("1.5.0")));

  EXPECT_EQ(file, QDir(updatesFolder()).filePath(QStringLiteral("Morvado-Setup-1.5.0.exe")));
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), installer);
  ASSERT_FALSE(fractions.empty());
  // An empty optional sorts before any number, so a first call without a value would still pass; a
  // step backwards would not. In the next check a missing last value counts as 0 and fails.
  EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
  EXPECT_DOUBLE_EQ(fractions.back().value_or(0), 1.0);
  ASSERT_EQ(platform->checked.size(), 1u);
  EXPECT_EQ(platform->checked[0], std::make_pair(file, QString::fromUtf8(build::kInstallerPublisher)));

  // Without a declared length the bar has no value, and the size and header checks still hold.
  fractions.clear();
  runTaskToCompletion(updater(platform).download(site() + "/unsized.exe",
                                                 [&](std::optional<double> fraction) { fractions.push_back(fraction); },
                                                 QStringLiteral("1.5.0")));
  EXPECT_TRUE(std::all_of(fractions.begin(), fractions.end(), [](const auto& f) { return !f.has_value(); }));
  EXPECT_EQ(platform->checked.size(), 2u);
}

TEST_F(InstallerUpdateTest, AWrongAnswerOrAddressIsRefusedAndNothingIsChecked) {
  // The messages fix the order of the checks too. The page of 2048 bytes is neither large enough
  // nor a program and is refused for its size; the 2 MB of P pass that and fail on the missing MZ.
  // With the declared length, the 64 bytes sent are far below the cap of 3145728, so the declared
  // 3145729 is the reason. The unsized 4 MB announce no number, so the bytes themselves have to be
  // counted.
  const struct {
    const char* name;
    QString address;
    HttpResponse answer;
    qint64 most;
    QString message;
  } cases[] = {
      {"a missing file", site() + kInstallerPath, {.status = 404}, WindowsUpdater::kMostInstallerBytes,
       "Download failed (HTTP 404)"},
      {"an error page", site() + kInstallerPath, {.body = QByteArray(2048, '<')}, WindowsUpdater::kMostInstallerBytes,
       "Downloaded file is too small to be the installer."},
      {"another kind of file", site() + kInstallerPath, {.body = QByteArray(2 * 1024 * 1024, 'P')},
       WindowsUpdater::kMostInstallerBytes, "Downloaded file is not a Windows installer."},
      {"a declared length beyond the cap", site() + kInstallerPath,
       {.body = windowsProgram(64), .declaredLength = 3 * 1024 * 1024 + 1}, 3 * 1024 * 1024,
       "The download is larger than 3 MB, too large to be the installer."},
      {"an unsized body beyond the cap", site() + kInstallerPath,
       {.body = windowsProgram(4 * 1024 * 1024), .withoutLength = true}, 3 * 1024 * 1024,
       "The download is larger than 3 MB, too large to be the installer."},
      {"a file address", QStringLiteral("file:///etc/passwd"), {}, WindowsUpdater::kMostInstallerBytes,
       "The installer's address is not a web address."},
      {"another scheme", QStringLiteral("ftp://127.0.0.1/setup.exe"), {}, WindowsUpdater::kMostInstallerBytes,
       "The installer's address is not a web address."},
      {"a name and password in the address", QStringLiteral("http://me:pw@127.0.0.1/setup.exe"), {},
       WindowsUpdater::kMostInstallerBytes, "The installer's address is not a web address."},
  };
  for (const auto& wrong : cases) {
    SCOPED_TRACE(wrong.name);
    server.respond("GET", kInstallerPath, wrong.answer);
    const size_t asked = server.requests().size();
    try {
      runTaskToCompletion(updater(platform, wrong.most).download(wrong.address, {}, QStringLiteral("1.5.0")));
      ADD_FAILURE() << "downloaded";
    } catch (const std::exception& error) {
      EXPECT_EQ(QString::fromUtf8(error.what()), wrong.message);
    }
    if (!wrong.address.startsWith(site())) EXPECT_EQ(server.requests().size(), asked) << "asked a refused address";
  }
  EXPECT_TRUE(platform->checked.empty());
}

TEST_F(InstallerUpdateTest, ATransferCutShortFailsAndAVersionNeverLeavesTheUpdatesFolder) {
  server.respond("GET", kInstallerPath, {.body = windowsProgram(3000000), .declaredLength = 5000000});
  EXPECT_THROW(runTaskToCompletion(updater(platform).download(site() + kInstallerPath, {}, QStringLiteral("1.5.0"))),
               std::exception);
  // A file that does not exist has size 0, so this holds for a partial file and for none. The
  // direct check below then shows that 3000000 bytes were left in the folder.
  EXPECT_LT(QFileInfo(QDir(updatesFolder()).filePath(QStringLiteral("Morvado-Setup-1.5.0.exe"))).size(), 5000000);
  // Of the length the download declared, only a shorter file arrived.
  try {
    runTaskToCompletion(updater(platform).verifyInstaller(QDir(updatesFolder()).filePath("Morvado-Setup-1.5.0.exe"),
                                                          5000000));
    ADD_FAILURE() << "a short file passed";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Download incomplete (3000000 of 5000000 bytes). Try again.");
  }

  // The slashes, the space and the backslash of the version each become an underscore. The dots
  // stay, but without a separator they cannot climb out of the folder: ../../startup ends up as
  // .._.._startup inside one file name.
  server.respond("GET", kInstallerPath, {.body = windowsProgram(1024 * 1024)});
  const QString file = runTaskToCompletion(
      updater(platform).download(site() + kInstallerPath, {}, QStringLiteral("../../startup/evil 1.5\\x")));
  EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(updatesFolder()).absolutePath());
  EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("Morvado-Setup-.._.._startup_evil_1.5_x.exe"));
}

TEST_F(InstallerUpdateTest, TheDatabaseCopyIsNamedByVersionAndTimeAndOnlyTheFiveNewestStay) {
  // Fixes the copy's name: 13:45:30.123 is written as 13-45-30-123, since Windows allows no colon
  // in a file name.
  fixture.clock->setNow(QDateTime(QDate(2024, 5, 1), QTime(13, 45, 30, 123)));
  QDir().mkpath(copiesFolder());
  // Seven old copies, dated 1 to 7 April, and the new one make eight. The new one and those of
  // days 7, 6, 5 and 4 stay, and days 1 to 3 are deleted. The notes.txt added below has no
  // before-update name, so it is neither counted nor deleted.
  for (int day = 1; day <= 7; ++day) {
    const QString old = QDir(copiesFolder()).filePath(QStringLiteral("before-update-v1.3.%1.sqlite").arg(day));
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.setFileTime(QDateTime(QDate(2024, 4, day), QTime(9, 0)), QFileDevice::FileModificationTime);
  }
  QFile other(QDir(copiesFolder()).filePath(QStringLiteral("notes.txt")));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.close();

  const QString copy = runTaskToCompletion(updater(platform).backupDatabase(database(), QStringLiteral("1.4.2")));

  EXPECT_EQ(QFileInfo(copy).fileName(), QStringLiteral("before-update-v1.4.2-2024-05-01T13-45-30-123.sqlite"));
  EXPECT_EQ(QDir(copiesFolder()).entryList(QDir::Files, QDir::Name),
            QStringList({"before-update-v1.3.4.sqlite", "before-update-v1.3.5.sqlite", "before-update-v1.3.6.sqlite",
                         "before-update-v1.3.7.sqlite", QFileInfo(copy).fileName(), "notes.txt"}));
  // Opening the copy as a database of its own shows that it can be read and holds the bill, not
  // just that a file is there.
  auto copied = std::make_shared<AppDatabase>(LazyConnection::forFile(copy));
  EXPECT_EQ(billsIn(*copied), 1);
  runTaskToCompletion(copied->close());
  EXPECT_FALSE(database()->isClosed());
}

TEST_F(InstallerUpdateTest, UpdateNowHereDownloadsThenRefusesAtTheSignatureCheckAndOffersTheDownloadPage) {
  // flowPlatform is left at the real layer here, so the program passes the size and header checks
  // and the update ends at the signature.
  server.respond("GET", kInstallerPath, {.body = windowsProgram(1024 * 1024 + 5)});
  pressUpdateNow();

  ASSERT_EVENTUALLY(fixture.dialog(QStringLiteral("updateProgressDialog")));
  EXPECT_EQ(fixture.host.findChild<UpdateProgressDialog*>()->status(), QStringLiteral("Downloading Morvado 1.5.0…"));
  ASSERT_EVENTUALLY(!failureText().isEmpty());
  EXPECT_EQ(failureText(),
            QStringLiteral("Exception: Installing updates works only on Windows: this computer cannot check the "
                           "installer's signature.\n\nNothing was changed. You can download the installer from the "
                           "website instead."));
  ASSERT_EVENTUALLY(!fixture.dialog(QStringLiteral("updateProgressDialog")));
  EXPECT_FALSE(QDir(copiesFolder()).exists()) << "the database was copied before the installer was trusted";
  EXPECT_FALSE(database()->isClosed());
  EXPECT_TRUE(exitCodes.empty());

  SettingsScreenFixture::press(fixture.dialog(QStringLiteral("updateFailureDialog")), QStringLiteral("Open download page"));
  ASSERT_EVENTUALLY_EQ(launcher->opened.size(), size_t{1});
  EXPECT_EQ(launcher->opened[0], site() + QStringLiteral("/download?platform=windows"));
  // The turn is free again: a backup may run.
  EXPECT_FALSE(fixture.container.read(databaseFileTurnsProvider)->holder().has_value());
}

class TrustedInstallerUpdateTest : public InstallerUpdateTest {
 protected:
  TrustedInstallerUpdateTest() {
    // The base fixture is built by now, so this takes effect as long as the updater's provider has
    // not been read yet. The database is noted here, before an update replaces it.
    flowPlatform = platform;
    platform->database = database();
    server.respond("GET", kInstallerPath, {.body = windowsProgram(1024 * 1024 + 5)});
  }
};

// With starts left false the signature passes, the database is copied and closed, and then the
// real layer refuses the start. The flow has to open the database again: the container gives a new
// object with the same bill, while the old one stays closed.
TEST_F(TrustedInstallerUpdateTest, AnInstallerThatCannotStartLeavesTheDatabaseOpenAgainWithItsBills) {
  pressUpdateNow();

  ASSERT_EVENTUALLY(!failureText().isEmpty());
  EXPECT_EQ(failureText(),
            QStringLiteral("Exception: Installing updates works only on Windows: the installer cannot run on this "
                           "computer.\n\nNothing was changed. You can download the installer from the website "
                           "instead."));
  EXPECT_TRUE(platform->database->isClosed()) << "the installer's start comes after the database closed";
  EXPECT_EQ(QDir(copiesFolder()).entryList({QStringLiteral("before-update-v1.4.2-*.sqlite")}, QDir::Files).size(), 1);
  EXPECT_NE(database(), platform->database);
  EXPECT_FALSE(database()->isClosed());
  EXPECT_EQ(billCount(), 1);
  EXPECT_TRUE(exitCodes.empty());
}

TEST_F(TrustedInstallerUpdateTest, AStartedInstallerGetsTheFourSwitchesAfterTheDatabaseClosedAndTheAppEnds) {
  platform->starts = true;
  pressUpdateNow();

  ASSERT_EVENTUALLY_EQ(platform->started.size(), size_t{1});
  EXPECT_EQ(platform->started[0].first, QDir(updatesFolder()).filePath(QStringLiteral("Morvado-Setup-1.5.0.exe")));
  EXPECT_EQ(platform->started[0].second,
            QStringList({"/SILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/CLOSEAPPLICATIONS"}));
  EXPECT_TRUE(platform->databaseClosedAtStart);
  EXPECT_EQ(fixture.host.findChild<UpdateProgressDialog*>()->status(),
            QStringLiteral("Installing — Morvado will restart automatically…"));
  // The app ends 800 ms after the start, measured on the fake clock: at 799 ms there may be no
  // exit code, and one more millisecond brings it. Code 0 reports a normal end.
  fixture.clock->advance(799ms);
  EXPECT_TRUE(exitCodes.empty());
  fixture.clock->advance(1ms);
  ASSERT_EVENTUALLY_EQ(exitCodes, std::vector<int>{0});
}

TEST_F(TrustedInstallerUpdateTest, AnUpdateAndABackupNeverRunAtOnce) {
  {
    // The returned holder keeps the turn until the block ends; its release is what lets the update
    // after the block begin.
    const auto backup = fixture.container.read(databaseFileTurnsProvider)->take(DatabaseFileTurns::Work::backup);
    pressUpdateNow();
    ASSERT_EVENTUALLY_EQ(fixture.snackBarText(),
                         QStringLiteral("A backup or restore is still running. Try the update again when it has finished."));
    EXPECT_TRUE(server.requests().empty());
  }

  // The server takes the request and gives no answer, which holds the update in its download and
  // keeps the turn taken while the backup is tried.
  server.respond("GET", kInstallerPath, {.silent = true});
  pressUpdateNow();
  // Without this wait the backup could be tried before the update has taken the turn, and would
  // then run.
  ASSERT_TRUE(server.waitForRequests(1));
  const bool backedUp = runTaskToCompletion(
      fixture.container.read(backupServiceProvider)->createBackup(QPointer<QWidget>(&fixture.host)));
  EXPECT_FALSE(backedUp);
  ASSERT_EVENTUALLY_EQ(fixture.snackBarText(), QStringLiteral("An update is being installed."));
}

}  // namespace
}  // namespace morvado::testing
