/*
 * Fills the four folders from the user's standard locations or under one given root. The values go
 * by position in the order the struct declares them, and all are QStrings, so a swap would still
 * compile.
 */
#include "core/utils/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace morvado {

AppPaths AppPaths::standard() {
  return {QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
          QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::tempPath(),
          QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)};
}

AppPaths AppPaths::under(const QString& root) {
  const QDir dir(root);
  return {dir.filePath(QStringLiteral("data")), dir.filePath(QStringLiteral("Documents")),
          dir.filePath(QStringLiteral("tmp")), dir.filePath(QStringLiteral("Downloads"))};
}

}  // namespace morvado
