/*
 * Text, bytes and ZIP exports all end in one coroutine, save, which asks for a path, writes the
 * bytes in the background and then confirms. Text is encoded to UTF-8 first, and ZIP files pass
 * through zipAndSave, which compresses them before the save dialog opens. The expected extension
 * is taken from the suggested name, not from what the user typed.
 */
#include "core/widgets/export_file_saver.h"

#include "core/utils/atomic_file.h"
#include "core/utils/background.h"
#include "core/widgets/app_snack_bar.h"

#include <QDir>

namespace morvado {

QString ExportFileSaver::expectedExtension(const QString& fileName) {
  // "Items.CSV" gives "csv" and "a.tar.gz" gives "gz"; ".csv" (dot at 0) and "report." (dot at the
  // end) both fall back to "csv".
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot <= 0 || dot == fileName.size() - 1) return QStringLiteral("csv");
  return fileName.mid(dot + 1).toLower();
}

QString ExportFileSaver::withExtension(const QString& path, const QString& extension) {
  // With "csv", "Report.CSV" is kept as it is, while "report.txt" becomes "report.txt.csv":
  // another extension is added to, not replaced.
  const QString suffix = QLatin1Char('.') + extension.toLower();
  return path.endsWith(suffix, Qt::CaseInsensitive) ? path : path + suffix;
}

Task<bool> ExportFileSaver::saveText(QString content, QPointer<QWidget> context, QString dialogTitle,
                                     QString suggestedFileName, QString savedPrefix) {
  return save(dialog_, content.toUtf8(), std::move(context), std::move(dialogTitle), std::move(suggestedFileName),
              std::move(savedPrefix));
}

Task<bool> ExportFileSaver::saveBytes(QByteArray bytes, QPointer<QWidget> context, QString dialogTitle,
                                      QString suggestedFileName) {
  return save(dialog_, std::move(bytes), std::move(context), std::move(dialogTitle), std::move(suggestedFileName));
}

Task<bool> ExportFileSaver::saveZip(QPointer<QWidget> context, QString dialogTitle, std::vector<ZipFile> files,
                                    QString suggestedFileName) {
  return zipAndSave(dialog_, clock_, std::move(context), std::move(dialogTitle), std::move(files),
                    std::move(suggestedFileName));
}

Task<bool> ExportFileSaver::saveZipFromTextFiles(QPointer<QWidget> context, QString dialogTitle,
                                                 QString suggestedFileName, std::vector<ZipTextFile> files) {
  std::vector<ZipFile> encoded;
  encoded.reserve(files.size());
  for (const ZipTextFile& file : files) encoded.push_back({file.content.toUtf8(), file.name});
  return saveZip(std::move(context), std::move(dialogTitle), std::move(encoded), std::move(suggestedFileName));
}

// Static, with its parameters taken by value: the coroutine's frame owns the dialog and the clock,
// so it can resume after the saver itself is gone.
Task<bool> ExportFileSaver::zipAndSave(std::shared_ptr<SaveFileDialog> dialog, std::shared_ptr<Clock> clock,
                                       QPointer<QWidget> context, QString dialogTitle, std::vector<ZipFile> files,
                                       QString suggestedFileName) {
  // Read once before the background work starts, so the whole archive is built from a single time
  // and the worker never touches the clock.
  const QDateTime created = clock->now();
  // Compressing can take a while: off the event loop.
  Task<QByteArray> encoding = runInBackground([files = std::move(files), created] { return encodeZip(files, created); });
  QByteArray archive = co_await std::move(encoding);
  Task<bool> saving = save(std::move(dialog), std::move(archive), std::move(context), std::move(dialogTitle),
                           std::move(suggestedFileName));
  co_return co_await std::move(saving);
}

// Holds its own share of the dialog for the same reason as zipAndSave; nothing here may reach for
// a member of the saver.
Task<bool> ExportFileSaver::save(std::shared_ptr<SaveFileDialog> dialog, QByteArray bytes, QPointer<QWidget> context,
                                 QString dialogTitle, QString suggestedFileName, QString savedPrefix) {
  const QString extension = expectedExtension(suggestedFileName);
  Task<QString> asking = dialog->askSavePath(context, dialogTitle, suggestedFileName, extension);
  const QString chosen = co_await std::move(asking);
  // An empty path means the user cancelled; this is the only way to false.
  if (chosen.isEmpty()) co_return false;

  const QString path = withExtension(chosen, extension);
  // The lambda takes the bytes over, so the worker does not depend on this frame's copy.
  Task<void> writing = runInBackground([path, bytes = std::move(bytes)] { writeFileAtomically(path, bytes); });
  co_await std::move(writing);
  // The pointer turns null if the screen was destroyed during the write; the file is saved all the
  // same, so the result stays true.
  if (context) showAppSnackBar(savedPrefix + QDir::toNativeSeparators(path), kSnackBarGreen);
  co_return true;
}

const Provider<std::shared_ptr<ExportFileSaver>> exportFileSaverProvider{
    "exportFileSaverProvider", [](Ref& ref) {
      return std::make_shared<ExportFileSaver>(ref.watch(saveFileDialogProvider), ref.read(clockProvider));
    }};

}  // namespace morvado
