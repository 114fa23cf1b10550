/*
 * Keeps Qt's file lists from opening the files they show: a shared icon provider answers from the
 * name and folder flag, and each dialog installs it on construction.
 */
#include "name_only_file_dialog.h"

#include <QFileIconProvider>
#include <QMimeDatabase>

namespace vitrail {

namespace {

class NameOnlyIconProvider final : public QFileIconProvider {
 public:
  // isDir asks for the file's metadata without opening it. The two generic icons replace the
  // lookup by file.
  QIcon icon(const QFileInfo& info) const override {
    return QFileIconProvider::icon(info.isDir() ? QFileIconProvider::Folder : QFileIconProvider::File);
  }
  QString type(const QFileInfo& info) const override {
    if (info.isDir()) return QStringLiteral("Folder");
    // Passing only the name with MatchExtension rules out matching by content.
    return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension).comment();
  }
};

}  // namespace

QFileIconProvider* nameOnlyIconProvider() {
  // Created on first use and deliberately not deleted; the dialogs only borrow it.
  static auto* provider = new NameOnlyIconProvider;
  return provider;
}

NameOnlyFileDialog::NameOnlyFileDialog(QWidget* parent, const QString& caption, const QString& folder,
                                       const QString& filter)
    : QFileDialog(parent, caption, folder, filter) {
  // Both before the event loop turns: the folder's listing reaches the model only then.
#ifndef Q_OS_WIN
  setOption(QFileDialog::DontUseNativeDialog);
#endif
  setIconProvider(nameOnlyIconProvider());
}

}  // namespace vitrail
