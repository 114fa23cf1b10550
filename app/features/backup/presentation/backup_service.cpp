/*
 * Runs each backup and restore as a coroutine that takes a turn on the database file, does the
 * work, keeps a failure as an exception_ptr and reports once the work is over. The three restores
 * share restoreFromSource, which puts the confirmation in front and the renewal of the database
 * provider behind. The two cloud backups throw again after reporting, so a caller such as the
 * scheduler learns of the failure, whereas createBackup answers with a bool. Archive and cloud
 * objects are built from the container for each use, so they pick up the database instance that
 * follows a restore.
 */
#include "features/backup/presentation/backup_service.h"

#include "core/database/app_database.h"
#include "core/logging/app_log.h"
#include "core/logging/error_text.h"
#include "core/services/backup/database_backup.h"
#include "core/services/backup/google_account.h"
#include "core/services/backup/google_sign_in.h"
#include "core/utils/background.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/save_file_dialog.h"
#include "features/backup/data/cloud_backup.h"
#include "features/backup/data/local_backup_archive.h"
#include "features/backup/presentation/backup_file_picker.h"
#include "features/backup/presentation/backup_progress_message.h"
#include "core/widgets/device_snack_colors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace morvado {

namespace {

using namespace std::chrono_literals;

constexpr auto kBackupMessageTime = 5s;
const QString kRestartLine = QStringLiteral("The app must be restarted after restore.");

[[noreturn]] void failBackup(const QString& sentence) { throw std::runtime_error(sentence.toStdString()); }

// The context serves only as a switch here: once it is null or its widget has been destroyed, the
// message is dropped and the work goes on unseen.
void say(const QPointer<QWidget>& context, const QString& text, const QColor& colour) {
  if (context) showAppSnackBar(text, colour, kBackupMessageTime);
}

QString failureText(std::exception_ptr failure) { return QStringLiteral("Exception: ") + errorText(failure); }

// Meant for the moment after a refused take(). A holder other than an update, or none at all
// because the turn was given back in between, gets the backup wording.
QString busyText(const DatabaseFileTurns& turns) {
  return turns.holder() == DatabaseFileTurns::Work::update ? QStringLiteral("An update is being installed.")
                                                           : QStringLiteral("Another backup or restore is still running.");
}

QString downloadsFolder(const AppPaths& paths) {
  return paths.downloadsDir.isEmpty() ? paths.documentsDir : paths.downloadsDir;
}

// Reads the notifier's state at each call, so a token renewed meanwhile is picked up. With nobody
// signed in the token is an empty string.
Task<QString> signedInToken(std::shared_ptr<GoogleAccountNotifier> account) {
  co_return account->state() ? account->state()->accessToken : QString();
}

// A new access token from the stored refresh token. A refusal signs the account out, so the panel asks the owner
// to sign in again; a network failure is only that.
Task<QString> renewedToken(std::shared_ptr<GoogleAccountNotifier> account, std::shared_ptr<GoogleSignIn> signIn) {
  std::optional<GoogleAccount> renewed;
  try {
    renewed = co_await signIn->signInSilently();
  } catch (const GoogleSignInError& error) {
    // Leaves before signedIn() below, so losing the network keeps the stored account.
    if (error.code() == QLatin1String("network_error")) throw;
    AppLog::w(QStringLiteral("The Google sign-in could not be renewed"), std::current_exception());
  }
  // After a refusal this value is empty, and storing it is what clears the account; after a
  // renewal the same call stores the new token for signedInToken() to return.
  account->signedIn(renewed);
  co_return renewed ? renewed->accessToken : QString();
}

}  // namespace

// Both token callbacks share ownership of the notifier and the sign-in object, so they stay usable
// for as long as the returned backup object lives, without another look into the container.
std::shared_ptr<GoogleDriveBackup> googleDriveBackupOf(ProviderContainer& container) {
  auto account = container.notifier(googleAccountProvider);
  auto signIn = container.read(googleSignInProvider);
  return std::make_shared<GoogleDriveBackup>(GoogleDriveBackup::Dependencies{
      .http = container.read(httpClientProvider),
      .preferences = container.read(preferencesProvider),
      .accessToken = [account] { return signedInToken(account); },
      .renewAccessToken = [account, signIn] { return renewedToken(account, signIn); }});
}

QString BackupService::databaseFile() const {
  return QDir(container_->read(appPathsProvider).documentsDir).filePath(QString::fromLatin1(kDatabaseFileName));
}

LocalBackupArchive BackupService::archive() const {
  return LocalBackupArchive({.database = container_->read(appDatabaseProvider),
                             .databaseFile = databaseFile(),
                             .preferences = container_->read(preferencesProvider),
                             .tempDir = container_->read(appPathsProvider).tempDir});
}

CloudBackup BackupService::cloud() const {
  return CloudBackup({.database = container_->read(appDatabaseProvider),
                      .databaseFile = databaseFile(),
                      .tempDir = container_->read(appPathsProvider).tempDir,
                      .drive = googleDriveBackupOf(*container_),
                      .maker = container_->read(phpCloudServiceProvider)});
}

// A snapshot for display: the answer can change right after it, so work on the database file has
// to go through takeTurn() instead.
bool BackupService::busy() const { return container_->read(databaseFileTurnsProvider)->holder().has_value(); }

// Callers must keep the returned turn in a local until their work is over, across each co_await in
// between. When it is empty they must not touch the database file.
std::optional<DatabaseFileTurns::Turn> BackupService::takeTurn(QPointer<QWidget> context, bool silent) {
  const auto turns = container_->read(databaseFileTurnsProvider);
  std::optional<DatabaseFileTurns::Turn> turn = turns->take(DatabaseFileTurns::Work::backup);
  if (!turn && !silent) say(context, busyText(*turns), kDeviceSnackRed);
  return turn;
}

// Without a widget to ask on, the answer is no, so a restore cannot replace data unconfirmed.
Task<bool> BackupService::confirmRestore(QPointer<QWidget> context, QString text) {
  if (!context) co_return false;
  co_return co_await askToConfirm(context, {.objectName = QStringLiteral("confirmRestoreDialog"),
                                            .title = QStringLiteral("Confirm Restore"),
                                            .text = text,
                                            .confirm = QStringLiteral("Restore & Restart"),
                                            .destructive = true});
}

// Returns true once the archive has been written. A refused turn, a cancelled save dialog and a
// failed write all give false, and none of them throws to the caller.
Task<bool> BackupService::createBackup(QPointer<QWidget> context) {
  const std::optional<DatabaseFileTurns::Turn> turn = takeTurn(context, false);
  if (!turn) co_return false;
  const AppPaths paths = container_->read(appPathsProvider);
  const QDateTime now = container_->read(clockProvider)->now();
  auto progress = std::make_shared<BackupProgress>();
  std::optional<BackupProgressMessage> showing;
  // With no context the optional stays empty, and the archive still reports into the shared
  // progress object with nobody reading it.
  if (context) showing.emplace(context, container_->read(clockProvider), progress);
  std::exception_ptr failure;
  QString saved;
  try {
    QString folder = downloadsFolder(paths);
    // Creating the folder and testing it touch the disk, which may be slow, so both run off the
    // calling thread. The lambda takes its own copy of the path.
    const bool writable = co_await runInBackground([folder] { return QDir().mkpath(folder) && QFileInfo(folder).isWritable(); });
    saved = QDir(folder).filePath(LocalBackupArchive::archiveName(now));
    if (!writable) {
      const QString chosen = co_await container_->read(saveFileDialogProvider)
                                 ->askSavePath(context, QStringLiteral("Save Morvado backup"),
                                               LocalBackupArchive::archiveName(now), QStringLiteral("zip"));
      // Throwing sends a cancelled dialog down the same road as a failed write: it is caught
      // below, logged, reported and answered with false.
      if (chosen.isEmpty()) failBackup(QStringLiteral("Backup cancelled."));
      // restorePickedFile() tells an archive by its extension, so the name has to end in ".zip":
      // "shop" becomes "shop.zip", while "shop.ZIP" stays as it is.
      saved = chosen.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive) ? chosen : chosen + QStringLiteral(".zip");
    }
    co_await archive().buildZipFile(saved, now, progress);
  } catch (...) {
    failure = std::current_exception();
    AppLog::w(QStringLiteral("Backup failed"), failure);
  }
  // Must come before the result is shown. A progress message still ticking would find the bar
  // taken by the result and put itself back in its place.
  showing.reset();
  if (failure) {
    say(context, QStringLiteral("Backup failed: ") + failureText(failure), kDeviceSnackRed);
    co_return false;
  }
  say(context, QStringLiteral("✓ Backup saved to Downloads\n") + QDir::toNativeSeparators(saved), kSnackBarGreen);
  co_return true;
}

// Neither asks the owner nor takes a turn; restoreFromSource() has done both by the time it runs
// this as its restore step. Failures leave as exceptions.
Task<void> BackupService::restorePickedFile(QString path) {
  const QDateTime now = container_->read(clockProvider)->now();
  if (path.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) {
    co_await archive().restoreFromZipFile(path, now);
    co_return;
  }
  // An SQLite database file starts with a 16-byte header, so that much is enough to recognise one.
  // A shorter file simply yields fewer bytes for the check below.
  const QByteArray head = co_await runInBackground([path] {
    QFile file(path);
    if (!file.exists()) failBackup(QStringLiteral("Backup file not found: ") + path);
    if (!file.open(QIODevice::ReadOnly)) failBackup(QStringLiteral("The selected file is not a valid SQLite database backup."));
    return file.read(16);
  });
  // Checked before restoreDatabase() is called, so a wrong pick is turned down while the current
  // database is still in place.
  if (!looksLikeSqliteFile(head)) failBackup(QStringLiteral("The selected file is not a valid SQLite database backup."));
  co_await restoreDatabase(container_->read(appDatabaseProvider), databaseFile(), path, now);
}

// Shared by the three restores, which differ in their texts and in the restore callback. Failures
// are reported here and not thrown on, so a caller cannot tell a failed restore from a declined
// one.
Task<void> BackupService::restoreFromSource(QPointer<QWidget> context, QString confirmText, QString working,
                                            std::function<Task<void>()> restore, QString done, QString failedPrefix) {
  // The question comes before the turn, so a dialog left open does not hold up other backups.
  // Another job may start while it is open, which is why the turn is taken only after the answer.
  if (!co_await confirmRestore(context, confirmText)) co_return;
  const std::optional<DatabaseFileTurns::Turn> turn = takeTurn(context, false);
  if (!turn) co_return;
  say(context, working, kBackupWorkingBlue);
  // Held from before the restore, so that isClosed() below asks the instance the restore worked on
  // and not one the provider might create later.
  const std::shared_ptr<AppDatabase> database = container_->read(appDatabaseProvider);
  std::exception_ptr failure;
  try {
    co_await restore();
  } catch (...) {
    // Kept for later instead of reported here, because a restore that fails after closing the
    // database still needs the provider invalidated before anything else reads it.
    failure = std::current_exception();
    AppLog::w(QStringLiteral("Restore failed"), failure);
  }
  // Once closed, the next reader opens whatever file is now in place.
  if (database->isClosed()) container_->invalidate(appDatabaseProvider);
  if (failure) {
    say(context, failedPrefix + failureText(failure), kDeviceSnackRed);
  } else {
    say(context, done, kSnackBarGreen);
  }
}

// Picks the file first and takes no turn while the dialog is open. A picker that throws is logged
// and then treated like one that was dismissed.
Task<void> BackupService::restoreBackup(QPointer<QWidget> context) {
  const AppPaths paths = container_->read(appPathsProvider);
  QString picked;
  try {
    picked = co_await container_->read(backupFilePickerProvider)->pick(context, downloadsFolder(paths));
  } catch (...) {
    AppLog::w(QStringLiteral("Backup picker error"), std::current_exception());
  }
  // The widget may have gone while the dialog was open, and then there is nothing left to ask the
  // confirmation on.
  if (picked.isEmpty() || !context) co_return;
  const QString text = QStringLiteral("Restore from \"%1\"?\n\nWARNING: This will replace all current data with the backup.\n\n")
                           .arg(QFileInfo(picked).fileName()) +
                       kRestartLine;
  co_await restoreFromSource(
      context, text, QStringLiteral("⬇ Restoring backup…"), [this, picked] { return restorePickedFile(picked); },
      QStringLiteral("✓ Restore complete — please restart the app."), QStringLiteral("Restore failed: "));
}

// Takes no turn itself, since the method it hands over to does; taking one here as well would make
// that method find the file busy.
Task<void> BackupService::backUpTo(BackupDestination destination, QPointer<QWidget> context, bool silent) {
  if (destination == BackupDestination::php) {
    co_await backupToAccountCloud(context, silent);
  } else {
    co_await backupToDrive(context, silent);
  }
}

// Throws whenever the backup did not happen, whether or not a message was shown. With silent set
// the exception is the sole report, which is how the daily run learns of a failure.
Task<void> BackupService::backupToDrive(QPointer<QWidget> context, bool silent) {
  const std::optional<DatabaseFileTurns::Turn> turn = takeTurn(context, silent);
  // takeTurn() has already shown the refusal unless silent; throwing as well keeps the caller from
  // counting this as a finished backup.
  if (!turn) failBackup(busyText(*container_->read(databaseFileTurnsProvider)));
  std::exception_ptr failure;
  try {
    // May sign in silently on the way. It runs inside the try so that a missing account is
    // reported like any other failure.
    if (!co_await googleAccount()) failBackup(QStringLiteral("Not signed in to Google Drive."));
    if (!silent) say(context, QStringLiteral("⬆ Uploading to Google Drive…"), kBackupWorkingBlue);
    co_await cloud().backUpTo(BackupDestination::drive);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (!silent) say(context, QStringLiteral("Drive backup failed: ") + failureText(failure), kDeviceSnackRed);
    std::rethrow_exception(failure);
  }
  if (!silent) say(context, QStringLiteral("✓ Backup saved to Google Drive!"), kSnackBarGreen);
}

// Empty stands for no account, no backup in Drive and a failed lookup alike, because the result is
// meant for an information line and standard exceptions are swallowed.
Task<std::optional<DriveBackupInfo>> BackupService::getDriveBackupInfo() {
  std::optional<DriveBackupInfo> info;
  try {
    if (!co_await googleAccount()) co_return std::nullopt;
    if (const auto newest = co_await googleDriveBackupOf(*container_)->newestBackup()) {
      info = DriveBackupInfo{driveBackupTimeText(newest->modifiedTime), driveBackupSizeText(newest->sizeBytes)};
    }
  } catch (const std::exception&) {
    info.reset();
  }
  co_return info;
}

// Prefers the account already held and goes to the sign-in service only without one. A silent
// sign-in that fails is logged and counts as signed out, so callers need to test the result but
// not catch.
Task<std::optional<GoogleAccount>> BackupService::googleAccount() {
  auto holder = container_->notifier(googleAccountProvider);
  if (holder->state()) co_return holder->state();
  std::optional<GoogleAccount> account;
  try {
    account = co_await container_->read(googleSignInProvider)->signInSilently();
  } catch (...) {
    AppLog::w(QStringLiteral("Silent Google sign-in failed"), std::current_exception());
  }
  if (account) holder->signedIn(account);
  co_return account;
}

// Ends in one of three ways: an account, an exception turned into a message, or an empty account
// without an exception, which means the owner cancelled.
Task<std::optional<GoogleAccount>> BackupService::signInToGoogle(QPointer<QWidget> context) {
  auto holder = container_->notifier(googleAccountProvider);
  std::optional<GoogleAccount> account;
  QString failure;
  try {
    account = co_await container_->read(googleSignInProvider)->signIn();
  } catch (const GoogleSignInError& error) {
    failure = googleSignInErrorMessage(error);
  } catch (const std::exception& error) {
    failure = QStringLiteral("Google sign-in failed: ") + QString::fromUtf8(error.what());
  }
  if (!failure.isEmpty()) {
    AppLog::w(QStringLiteral("Google sign-in failed: ") + failure);
    say(context, failure, kDeviceSnackRed);
    // Returning here skips signedIn(), so a failed attempt leaves the stored account as it was. A
    // cancelled one goes on and stores the empty account.
    co_return std::nullopt;
  }
  holder->signedIn(account);
  if (!account) say(context, QStringLiteral("Google sign-in was cancelled."), kDeviceSnackOrange);
  co_return account;
}

void BackupService::signOutGoogle() {
  // Started but not awaited, so the panel shows the signed-out state at once and does not wait for
  // the service to finish.
  spawn(container_->read(googleSignInProvider)->signOut());
  container_->notifier(googleAccountProvider)->signedIn(std::nullopt);
}

// Looks up the newest backup before asking, so the question can name the time it was saved. That
// lookup takes no turn, as it leaves the local database file alone.
Task<void> BackupService::restoreFromDrive(QPointer<QWidget> context) {
  std::optional<DriveBackupFile> newest;
  try {
    if (!co_await googleAccount()) failBackup(QStringLiteral("Not signed in to Google Drive."));
    newest = co_await cloud().newestDriveBackup();
  } catch (...) {
    say(context, QStringLiteral("Drive restore failed: ") + failureText(std::current_exception()), kDeviceSnackRed);
  }
  // Also the exit after a failed lookup, which leaves newest empty once its message has been
  // shown.
  if (!newest || !context) co_return;
  const QString saved = newest->modifiedTime ? driveBackupTimeText(newest->modifiedTime) : QString();
  const QString text = QStringLiteral("Restore from Google Drive backup?\nSaved: ") + saved +
                       QStringLiteral("\n\nWARNING: This will replace all current data. The app must be restarted after restore.");
  const QDateTime now = container_->read(clockProvider)->now();
  const DriveBackupFile file = *newest;
  // The callback is a coroutine lambda that reads its captures from the closure, and
  // restoreFromSource() keeps that closure alive as a by-value parameter until the await ends. The
  // file is captured by copy, so the backup passed on is the one whose time the owner confirmed,
  // even if a newer one has arrived since.
  co_await restoreFromSource(
      context, text, QStringLiteral("⬇ Downloading from Google Drive…"),
      [this, file, now]() -> Task<void> {
        // Built when the restore starts, after the confirmation and the turn, so it takes the
        // database the container holds by then.
        const CloudBackup drive = cloud();
        co_await drive.restoreFromDrive(file, now);
      },
      QStringLiteral("✓ Drive restore complete — please restart the app."), QStringLiteral("Drive restore failed: "));
}

// Follows the same contract as backupToDrive(), including the exception after a reported failure,
// but makes no account check of its own before the upload.
Task<void> BackupService::backupToAccountCloud(QPointer<QWidget> context, bool silent) {
  const std::optional<DatabaseFileTurns::Turn> turn = takeTurn(context, silent);
  if (!turn) failBackup(busyText(*container_->read(databaseFileTurnsProvider)));
  std::exception_ptr failure;
  try {
    if (!silent) say(context, QStringLiteral("⬆ Uploading backup to Morvado cloud…"), kBackupWorkingBlue);
    co_await cloud().backUpTo(BackupDestination::php);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (!silent) say(context, QStringLiteral("Cloud backup failed: ") + failureText(failure), kDeviceSnackRed);
    std::rethrow_exception(failure);
  }
  if (!silent) say(context, QStringLiteral("✓ Morvado cloud backup complete!"), kSnackBarGreen);
}

// Asks without looking up the stored backup first, so the warning carries no time and a missing
// backup shows only once the restore runs.
Task<void> BackupService::restoreFromAccountCloud(QPointer<QWidget> context) {
  const QString text =
      QStringLiteral("WARNING: This will replace all current data with your Morvado cloud backup.\n\n") + kRestartLine;
  const QDateTime now = container_->read(clockProvider)->now();
  co_await restoreFromSource(
      context, text, QStringLiteral("⬇ Downloading backup from Morvado cloud…"),
      [this, now]() -> Task<void> {
        const CloudBackup maker = cloud();
        co_await maker.restoreFromMaker(now);
      }, QStringLiteral("✓ Restore complete — please restart the app."),
      QStringLiteral("Cloud restore failed: "));
}

Task<std::optional<CloudBackupInfo>> BackupService::getAccountCloudBackupInfo() {
  co_return co_await container_->read(phpCloudServiceProvider)->getBackupInfo();
}

// The service keeps a plain pointer to the container, which therefore has to outlive it and each
// task it has started.
const Provider<std::shared_ptr<BackupService>> backupServiceProvider{
    "backupServiceProvider", [](Ref& ref) { return std::make_shared<BackupService>(&ref.container()); }};

// The scheduler gets a callback, not the service, so the service is looked up when a backup is
// due. With a null context and silent set, an exception is the way a failed run makes itself known
// to the scheduler.
const Provider<std::shared_ptr<BackupScheduler>> backupSchedulerProvider{
    "backupSchedulerProvider", [](Ref& ref) {
      ProviderContainer* container = &ref.container();
      return std::make_shared<BackupScheduler>(
          ref.read(preferencesProvider), ref.read(clockProvider), [container](BackupDestination destination) {
            return container->read(backupServiceProvider)->backUpTo(destination, nullptr, true);
          });
    }};

}  // namespace morvado
