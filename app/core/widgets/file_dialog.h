// FileDialog: every file dialog the register opens, to save or to pick a file.
// It lists files by their names alone (see NameOnlyFileDialog), and a choice of
// the open database's own files (the database, its "-wal", "-shm" or
// "-journal") is refused: only SQLite may open those, since closing any other
// handle on them drops the register's locks.
//
//   auto* dialog = new FileDialog(parent, QStringLiteral("Choose logo"), folder, QStringLiteral("Images (*.png)"));
#pragma once

#include "name_only_file_dialog.h"

namespace morvado {

class FileDialog final : public vitrail::NameOnlyFileDialog {
 public:
  FileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);

  void accept() override;
};

}  // namespace morvado
