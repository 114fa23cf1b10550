// ExportFileSaver: every file the register exports goes through here. It asks
// where to save with the save dialog, makes sure the name carries the
// expected extension, writes the whole file (never half of one) and confirms
// with "Saved to <path>" while the calling screen is still shown.
//
//   auto saver = container.read(exportFileSaverProvider);
//   bool saved = co_await saver->saveText(csv, QPointer<QWidget>(this), "Save table report", "items_20250101_0930.csv");
//
// Each call gives true when a file was written and false when the user
// cancelled (nothing written, nothing shown). Write and ZIP errors are not
// caught: they reach the caller, whose message begins "Export failed: ".
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/provider.h"
#include "core/utils/clock.h"
#include "core/utils/task.h"
#include "core/utils/zip_writer.h"
#include "core/widgets/save_file_dialog.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

namespace morvado {

struct ZipTextFile {
  QString content;
  QString name;
};

class ExportFileSaver {
 public:
  ExportFileSaver(std::shared_ptr<SaveFileDialog> dialog, std::shared_ptr<Clock> clock)
      : dialog_(std::move(dialog)), clock_(std::move(clock)) {}

  // Written as UTF-8 without a byte-order mark. The confirmation is `savedPrefix` and the path.
  Task<bool> saveText(QString content, QPointer<QWidget> context, QString dialogTitle, QString suggestedFileName,
                      QString savedPrefix = QStringLiteral("Saved to "));
  Task<bool> saveBytes(QByteArray bytes, QPointer<QWidget> context, QString dialogTitle, QString suggestedFileName);
  // One ZIP entry per file, in order.
  Task<bool> saveZip(QPointer<QWidget> context, QString dialogTitle, std::vector<ZipFile> files,
                     QString suggestedFileName);
  Task<bool> saveZipFromTextFiles(QPointer<QWidget> context, QString dialogTitle, QString suggestedFileName,
                                  std::vector<ZipTextFile> files);

  // The lower-case text after the last dot; "csv" when there is none, or it is first or last.
  static QString expectedExtension(const QString& fileName);
  // `path` with ".<extension>" appended unless it already ends so (in any case).
  static QString withExtension(const QString& path, const QString& extension);

 private:
  static Task<bool> save(std::shared_ptr<SaveFileDialog> dialog, QByteArray bytes, QPointer<QWidget> context,
                         QString dialogTitle, QString suggestedFileName,
                         QString savedPrefix = QStringLiteral("Saved to "));
  static Task<bool> zipAndSave(std::shared_ptr<SaveFileDialog> dialog, std::shared_ptr<Clock> clock,
                               QPointer<QWidget> context, QString dialogTitle, std::vector<ZipFile> files,
                               QString suggestedFileName);

  std::shared_ptr<SaveFileDialog> dialog_;
  std::shared_ptr<Clock> clock_;
};

extern const Provider<std::shared_ptr<ExportFileSaver>> exportFileSaverProvider;

}  // namespace morvado
