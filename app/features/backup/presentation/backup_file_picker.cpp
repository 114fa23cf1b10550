/*
 * Opens the file dialog without a nested event loop and turns its finished signal into a task the
 * caller can await.
 */
#include "features/backup/presentation/backup_file_picker.h"

#include "core/utils/completer.h"
#include "core/widgets/file_dialog.h"

namespace morvado {

Task<QString> BackupFilePicker::pick(QPointer<QWidget> parent, QString startFolder) {
  auto* dialog = new FileDialog(parent, QStringLiteral("Select Morvado backup"), startFolder,
                                QStringLiteral("Morvado backups (*.zip *.sqlite *.db)"));
  dialog->setObjectName(QStringLiteral("backupFileDialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFile);
  Completer<QString> chosen;
  Task<QString> answer = chosen.task();
  // The finished signal comes on acceptance and on dismissal alike, so the waiting caller is
  // resumed either way; a dismissed dialog completes with an empty string.
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, chosen](int result) mutable {
    const QStringList files = dialog->selectedFiles();
    chosen.complete(result == QDialog::Accepted && !files.isEmpty() ? files.first() : QString());
  });
  dialog->open();
  co_return co_await std::move(answer);
}

const Provider<std::shared_ptr<BackupFilePicker>> backupFilePickerProvider{
    "backupFilePickerProvider", [](Ref&) { return std::make_shared<BackupFilePicker>(); }};

}  // namespace morvado
