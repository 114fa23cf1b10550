// The one file dialog of the program's process: Qt's own dialog, whose list
// knows each file by its name alone. Qt works out a listed file's type and icon
// by reading its first bytes, and closing that handle drops every POSIX lock the
// process holds on the file: opened beside the register's SQLite database, a
// plain dialog took away the locks on the database and its "-shm", and the next
// other program on the file deleted the live write-ahead log. A platform dialog
// would read the files inside this process too, so none is used (Windows keeps
// its own: its locks belong to the handle that took them).
//
//   auto* dialog = new vitrail::NameOnlyFileDialog(parent, caption, folder, filter);
#pragma once

#include <QFileDialog>
#include <QFileIconProvider>
#include <QString>

namespace vitrail {

// Icons and types from a file's name alone, never from its content; for any file list (QFileSystemModel) of the
// process. It lives until the process ends, as the lists and their gatherer threads may ask it until then.
QFileIconProvider* nameOnlyIconProvider();

class NameOnlyFileDialog : public QFileDialog {
 public:
  NameOnlyFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
};

}  // namespace vitrail
