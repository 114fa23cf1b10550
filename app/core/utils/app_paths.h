// The folders the app writes to. Tests and tools give their own (a temporary
// folder) through `appPathsProvider`; the register uses the user's folders.
#pragma once

#include <QString>

namespace morvado {

struct AppPaths {
  QString dataDir;       // preferences, pictures, the app's own files
  QString documentsDir;  // the database file
  QString tempDir;
  QString downloadsDir;  // where a backup the owner asked for is saved; empty: the documents folder

  static AppPaths standard();
  // All four under one folder: for tests and tools.
  static AppPaths under(const QString& root);

  bool operator==(const AppPaths&) const = default;
};

}  // namespace morvado
