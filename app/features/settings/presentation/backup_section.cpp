/*
 * Lays out the local backup block and runs the restore. Backup and sales export are handed to the
 * shared backup actions, while restore() leads through manager approval, file choice, confirmation
 * and the replacement of the database. Each of these steps can end it early, and the section is
 * checked again after every wait because it may have been closed meanwhile. After the replacement
 * the database provider is invalidated so that readers get a new instance.
 */
#include "features/settings/presentation/backup_section.h"

#include "core/logging/app_log.h"
#include "core/logging/error_text.h"
#include "core/services/backup/database_backup.h"
#include "core/utils/completer.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/theme_roles.h"
#include "features/hardware/presentation/device_snack_colors.h"
#include "features/settings/presentation/backup_actions.h"
#include "features/settings/presentation/manager_approval.h"
#include "features/settings/presentation/settings_tiles.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace morvado {

namespace {

constexpr auto kShort = std::chrono::seconds(2);
constexpr auto kLong = std::chrono::seconds(4);

// Turns the dialog's finished signal into an awaitable answer: the chosen path, or nullopt when
// the dialog is cancelled or has no file selected.
Task<std::optional<QString>> chooseBackupFile(QWidget* parent, QString folder) {
  auto* dialog = new QFileDialog(parent, QStringLiteral("Choose a backup"), folder,
                                 QStringLiteral("Morvado backups (*.sqlite);;All files (*)"));
  dialog->setObjectName(QStringLiteral("restoreFileDialog"));
  // The dialog deletes itself after closing, so the path has to be taken out in the finished
  // handler.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFile);
  Completer<std::optional<QString>> chosen;
  Task<std::optional<QString>> answer = chosen.task();
  // Connected before open() so the answer can't be missed. The handler captures its own copy of
  // the completer, and is mutable because completing it changes that copy.
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, chosen](int result) mutable {
    const QStringList files = dialog->selectedFiles();
    chosen.complete(result == QDialog::Accepted && !files.isEmpty() ? std::optional(files.first()) : std::nullopt);
  });
  // Unlike exec(), open() returns at once and runs no nested event loop; the coroutine waits on
  // the task instead.
  dialog->open();
  co_return co_await std::move(answer);
}

QPushButton* actionButton(const QString& label, ButtonKind kind, QWidget* parent) {
  auto* button = new QPushButton(label, parent);
  setButtonKind(button, kind);
  return button;
}

}  // namespace

BackupSection::BackupSection(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(sectionHeading(QStringLiteral("Local backup"), this));
  column->addWidget(sectionNote(QStringLiteral("A full copy of this register's data (bills, items, customers, stock and "
                                               "staff) in one file. Keep it on a pen drive or another computer."),
                                this));
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  backup_ = actionButton(QStringLiteral("Back up now"), ButtonKind::filled, this);
  restore_ = actionButton(QStringLiteral("Restore backup"), ButtonKind::outlined, this);
  export_ = actionButton(QStringLiteral("Export sales CSV"), ButtonKind::outlined, this);
  buttons->addWidget(backup_);
  buttons->addWidget(restore_);
  buttons->addWidget(export_);
  buttons->addStretch();
  column->addLayout(buttons);
  column->addWidget(sectionNote(QStringLiteral("Restoring replaces everything on this register with the backup. The data "
                                               "it replaces is kept next to the database file."),
                                this));
  connect(backup_, &QPushButton::clicked, this,
          [this] { spawn(backUpDatabaseToChosenFile(QPointer<QWidget>(this), &container_)); });
  connect(restore_, &QPushButton::clicked, this, [this] { spawn(restore(QPointer(this), &container_)); });
  connect(export_, &QPushButton::clicked, this, [this] { spawn(exportSalesReport(QPointer<QWidget>(this), &container_)); });
}

// Switches all three buttons together, so no backup, export or second restore can be started from
// here while a restore runs.
void BackupSection::setBusy(bool busy) {
  for (QPushButton* button : {backup_, restore_, export_}) button->setEnabled(!busy);
}

// Static, with the section held by QPointer and the container by pointer, so the work can continue
// after the section is destroyed.
Task<void> BackupSection::restore(QPointer<BackupSection> self, ProviderContainer* container) {
  // Approval comes first: without it the user gets no file dialog.
  if (!co_await managerApprovesWithPin(self.data(), container) || !self) co_return;
  const AppPaths paths = container->read(appPathsProvider);
  std::optional<QString> chosen;
  try {
    chosen = co_await chooseBackupFile(self, paths.documentsDir);
  } catch (...) {
    // A picker that throws leaves chosen empty, so it ends like a cancelled one, with only a log
    // entry.
    AppLog::w(QStringLiteral("Backup picker error"), std::current_exception());
  }
  if (!chosen || !self) co_return;
  const bool confirmed = co_await askToConfirm(
      self, {.objectName = QStringLiteral("restoreDialog"),
             .title = QStringLiteral("Restore this backup?"),
             .text = QStringLiteral("Everything on this register is replaced by the backup. The current data is kept "
                                    "next to the database file."),
             .confirm = QStringLiteral("Restore")});
  if (!confirmed || !self) co_return;
  // From here each path leads to setBusy(false) below unless the section is gone, because every
  // exception of the restore is caught.
  self->setBusy(true);
  const QString databaseFile = QDir(paths.documentsDir).filePath(QString::fromLatin1(kDatabaseFileName));
  std::exception_ptr failure;
  // Tells a restore that was turned down from one that failed midway. A refusal keeps the current
  // database instance in use and isn't logged, but the user still sees its text. Any other
  // outcome, success included, invalidates the provider.
  bool refused = false;
  try {
    co_await restoreDatabase(container->read(appDatabaseProvider), databaseFile, *chosen,
                             container->read(clockProvider)->now());
  } catch (const RestoreRefused&) {
    failure = std::current_exception();
    refused = true;
  } catch (...) {
    failure = std::current_exception();
    AppLog::w(QStringLiteral("Restore failed"), failure);
  }
  // Past the checks the old instance may be closed: the next reader opens whatever file is in place.
  if (!refused) container->invalidate(appDatabaseProvider);
  // Checked only after the provider was invalidated: the other readers need the new instance even
  // when this section is closed.
  if (!self) co_return;
  self->setBusy(false);
  if (failure) {
    showAppSnackBar(QStringLiteral("Restore failed: ") + errorText(failure), kDeviceSnackRed, kLong);
  } else {
    showAppSnackBar(QStringLiteral("✓ Backup restored"), kSnackBarGreen, kShort);
  }
}

}  // namespace morvado
