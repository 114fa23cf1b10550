/*
 * Limits files and folders to their owner's account: the mask covers what the process creates
 * later, while the other calls work on the paths they are given.
 */
#include "core/utils/owner_only_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace morvado {

void keepNewFilesToOwner() {
#ifndef Q_OS_WIN
  umask(S_IRWXG | S_IRWXO);
#endif
}

bool makeOwnerOnlyFolder(const QString& path) {
  if (!QDir().mkpath(path)) return false;
  QFile::setPermissions(path, kOwnerOnlyFolder);
  return true;
}

bool makeMissingFoldersOwnerOnly(const QString& path) {
  const QString folder = QDir::cleanPath(QDir(path).absolutePath());
  if (QFileInfo(folder).isDir()) return true;
  const QString parent = QFileInfo(folder).absolutePath();
  if (parent != folder && !makeMissingFoldersOwnerOnly(parent)) return false;
  // mkdir() also fails when the folder appeared since the check above, so a folder that is there
  // now counts as made.
  return QDir().mkdir(folder, kOwnerOnlyFolder) || QFileInfo(folder).isDir();
}

void restrictToOwner(const QString& path) {
  if (QFileInfo::exists(path)) QFile::setPermissions(path, kOwnerOnlyFile);
}

}  // namespace morvado
