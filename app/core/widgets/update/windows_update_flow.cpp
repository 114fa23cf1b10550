/*
 * Carries out the one-click update: download the installer, back up the database, then hand over
 * to the installer. runWindowsUpdate() first takes the turn for database file work and holds it
 * through these steps, so a backup or restore using the same turns cannot overlap them.
 * UpdateProgressDialog reports the current step but does not control it; the flow goes on if the
 * dialog disappears. Any failure ends in one recovery path that restores database access, frees
 * the turn and offers the download page.
 */
#include "core/widgets/update/windows_update_flow.h"

#include "core/database/app_database.h"
#include "core/logging/app_log.h"
#include "core/logging/error_text.h"
#include "core/services/database_file_turns.h"
#include "core/services/update/update_notifier.h"
#include "core/services/update/windows_updater.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/update/update_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace morvado {

namespace {

constexpr int kProgressDialogWidth = 340;
constexpr int kProgressSteps = 1000;
const QColor kUpdateFlowRed{0xC6, 0x28, 0x28};

QString failureDialogText(std::exception_ptr failure) {
  return QStringLiteral("Exception: ") + errorText(failure) +
         QStringLiteral("\n\nNothing was changed. You can download the installer from the website instead.");
}

}  // namespace

// Starts with an empty status and a busy bar; the caller supplies the rest. The title bar's close
// button is removed because closing the window would not stop the update.
UpdateProgressDialog::UpdateProgressDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("updateProgressDialog"));
  setWindowTitle(QStringLiteral("Updating Morvado"));
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  setFixedWidth(kProgressDialogWidth);
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Updating Morvado"), this);
  setTextStyle(title, TextStyle::titleMedium);
  column->addWidget(title);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("updateProgressStatus"));
  status_->setWordWrap(true);
  column->addWidget(status_);
  bar_ = new QProgressBar(this);
  bar_->setTextVisible(false);
  column->addWidget(bar_);
  auto* note = new QLabel(QStringLiteral("Your bills, items and settings stay on this PC — a backup copy of the database "
                                         "is saved before installing."),
                          this);
  note->setWordWrap(true);
  setTextStyle(note, TextStyle::bodySmall);
  column->addWidget(note);
  setProgress(std::nullopt);
}

void UpdateProgressDialog::setStatus(const QString& status) { status_->setText(status); }

QString UpdateProgressDialog::status() const { return status_->text(); }

// No value means the length is unknown: the range 0 to 0 makes QProgressBar show a moving busy
// bar. Otherwise the fraction is clamped, so 0.25 becomes step 250 of 1000 and 1.2 stops at 1000.
// The range is set again each time because the bar may have been busy before.
void UpdateProgressDialog::setProgress(std::optional<double> fraction) {
  if (!fraction) {
    bar_->setRange(0, 0);
    return;
  }
  bar_->setRange(0, kProgressSteps);
  bar_->setValue(static_cast<int>(std::clamp(*fraction, 0.0, 1.0) * kProgressSteps));
}

Task<void> runWindowsUpdate(QPointer<QWidget> context, ProviderContainer* container) {
  if (!context) co_return;
  const auto turns = container->read(databaseFileTurnsProvider);
  // The turn is a local value, so leaving the coroutine by any path gives it back. If it is
  // already taken, the current holder decides which message explains the refusal.
  std::optional<DatabaseFileTurns::Turn> turn = turns->take(DatabaseFileTurns::Work::update);
  if (!turn) {
    showAppSnackBar(turns->holder() == DatabaseFileTurns::Work::update
                        ? QStringLiteral("The update is already being installed.")
                        : QStringLiteral("A backup or restore is still running. Try the update again when it has finished."),
                    kUpdateFlowRed, std::chrono::seconds(4));
    co_return;
  }
  // One copy of the state serves the whole flow, so the installer address, the version texts and
  // the fallback page all belong to the same offer.
  const UpdateState state = container->notifier(updateProvider)->state();
  const std::shared_ptr<WindowsUpdater> updater = container->read(windowsUpdaterProvider);
  // A guarded pointer, because the dialog deletes itself on closing and may go during any of the
  // waits below; each later use tests it.
  QPointer<UpdateProgressDialog> progress = new UpdateProgressDialog(context);
  progress->setAttribute(Qt::WA_DeleteOnClose);
  progress->setWindowModality(Qt::WindowModal);
  progress->setStatus(QStringLiteral("Downloading Morvado ") + state.latestVersion + QStringLiteral("…"));
  progress->open();

  // Declared outside the try block so that the recovery below can tell whether the database was
  // reached and closed.
  std::shared_ptr<AppDatabase> database;
  std::exception_ptr failure;
  try {
    // The download comes first: if it fails, the database has not been touched yet. The callback
    // holds its own guarded pointer, since progress can arrive after the dialog has closed.
    const QString installer = co_await updater->download(
        state.installerUrl,
        [progress](std::optional<double> fraction) {
          if (progress) progress->setProgress(fraction);
        },
        state.latestVersion);
    if (progress) {
      progress->setStatus(QStringLiteral("Backing up your data…"));
      // The backup reports no fraction, so the bar changes from the finished download back to
      // busy.
      progress->setProgress(std::nullopt);
    }
    database = container->read(appDatabaseProvider);
    // The copy must exist before the installer is started; an exception here skips the
    // installation.
    const QString copy = co_await updater->backupDatabase(database, state.currentVersion);
    AppLog::i(QStringLiteral("[Update] database backed up to ") + copy);
    if (progress) progress->setStatus(QStringLiteral("Installing — Morvado will restart automatically…"));
    co_await updater->installAndExit(installer, database);
  } catch (...) {
    // The exception is stored because C++ does not allow co_await inside a catch block, and the
    // recovery has to wait for the user's answer.
    failure = std::current_exception();
  }
  if (!failure) co_return;
  AppLog::w(QStringLiteral("[Update] one-click update failed"), failure, StackTrace::current());
  // The installer did not start after the database closed: the next reader opens it again.
  if (database && database->isClosed()) container->invalidate(appDatabaseProvider);
  // Released after the database provider is reset and before the question, so a backup or restore
  // need not wait until the user has answered.
  turn.reset();
  if (progress) progress->accept();
  if (!context) co_return;
  const bool openPage = co_await askToConfirm(context, {.objectName = QStringLiteral("updateFailureDialog"),
                                                        .title = QStringLiteral("Update could not finish"),
                                                        .text = failureDialogText(failure),
                                                        .confirm = QStringLiteral("Open download page"),
                                                        .cancel = QStringLiteral("Close")});
  // The window is tested again because it may have closed while the question was open.
  if (openPage && context) co_await openUpdateDownloadUrl(context, container, state.downloadUrl);
}

namespace {

// Uses a fixed status and fraction, with no download behind them; 0.42 shows the bar in its
// measured form instead of the initial busy one.
const ShotRegistration kUpdateProgressShot{"update-progress", [](ProviderContainer&) -> QWidget* {
  auto* dialog = new UpdateProgressDialog;
  dialog->setStatus(QStringLiteral("Downloading Morvado 1.5.0…"));
  dialog->setProgress(0.42);
  return dialog;
}};

}  // namespace

}  // namespace morvado
