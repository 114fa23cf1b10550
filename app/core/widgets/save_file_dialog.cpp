#include "core/widgets/save_file_dialog.h"

#include "core/utils/completer.h"

#include "core/widgets/file_dialog.h"

#include <QDir>

namespace morvado {

Task<QString> QtSaveFileDialog::askSavePath(QPointer<QWidget> parent, QString title, QString suggestedName,
                                            QString extension) {
  const QString filter = QStringLiteral("%1 files (*.%2)").arg(extension.toUpper(), extension);
  auto* dialog = new FileDialog(parent, title, QDir(startFolder_).filePath(suggestedName), filter);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  // Added before the dialog asks about replacing a file, so it asks about the right one.
  dialog->setDefaultSuffix(extension);
  dialog->setAttribute(Qt::WA_DeleteOnClose);

  Completer<QString> chosen;
  QObject::connect(dialog, &QFileDialog::fileSelected, [chosen](const QString& path) { chosen.complete(path); });
  // Closing without a choice, or the dialog going away with its parent, is a cancel.
  QObject::connect(dialog, &QDialog::finished, [chosen] { chosen.complete(QString()); });
  QObject::connect(dialog, &QObject::destroyed, [chosen] { chosen.complete(QString()); });
  dialog->open();

  Task<QString> answer = chosen.task();
  co_return co_await std::move(answer);
}

const Provider<std::shared_ptr<SaveFileDialog>> saveFileDialogProvider{
    "saveFileDialogProvider", [](Ref& ref) -> std::shared_ptr<SaveFileDialog> {
      return std::make_shared<QtSaveFileDialog>(ref.watch(appPathsProvider).documentsDir);
    }};

}  // namespace morvado
