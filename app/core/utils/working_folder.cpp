/*
 * Marks temporary folders and files as in use with flock(), so that cleanup can tell leftovers
 * from live work. Creating, removing and cleaning up all go through the same lock file beside the
 * folder, and their order matters: the lock is taken before the folder appears and its name is
 * deleted before the descriptor is closed.
 */
#include "core/utils/working_folder.h"

#include "core/utils/owner_only_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace morvado {

namespace {

const QString kLockSuffix = QStringLiteral(".lock");

// Locks without waiting and returns a descriptor the caller must close, or -1 when the file cannot
// be opened or is held elsewhere. O_CLOEXEC keeps a started program from inheriting the descriptor
// and holding the lock on.
int openHeld(const QString& path, int flags) {
  const int descriptor = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0600);
  if (descriptor < 0) return -1;
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    ::close(descriptor);
    return -1;
  }
  // A remover may have taken the name away between the open and the lock: then the lock holds nothing.
  struct stat held {};
  struct stat named {};
  if (::fstat(descriptor, &held) != 0 || ::stat(QFile::encodeName(path).constData(), &named) != 0 ||
      held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

}  // namespace

WorkingFolder::WorkingFolder(const QString& tempDir, const QString& prefix, qint64 stamp) {
  if (!QDir().mkpath(tempDir)) {
    throw std::runtime_error(
        QStringLiteral("Could not create the folder %1.").arg(QDir::toNativeSeparators(tempDir)).toStdString());
  }
  for (int attempt = 0; attempt < 1000; ++attempt, ++stamp) {
    const QString folder = QDir(tempDir).filePath(prefix + QString::number(stamp));
    // O_EXCL makes an existing lock file count as a taken name, even an abandoned one: with 100
    // taken, the next try is 101.
    lock_ = openHeld(folder + kLockSuffix, O_RDWR | O_CREAT | O_EXCL);
    if (lock_ < 0) continue;
    // It holds a whole copy of the database.
    if (QDir().mkdir(folder, kOwnerOnlyFolder)) {
      path_ = folder;
      return;
    }
    // The folder exists without a lock file: give this name back and try the next.
    QFile::remove(folder + kLockSuffix);
    ::close(lock_);
    lock_ = -1;
  }
  throw std::runtime_error(
      QStringLiteral("Could not create a working folder in %1.").arg(QDir::toNativeSeparators(tempDir)).toStdString());
}

WorkingFolder::~WorkingFolder() {
  // The lock file goes last, because removeAbandoned() treats a folder without one as free to
  // delete.
  QDir(path_).removeRecursively();
  QFile::remove(path_ + kLockSuffix);
  ::close(lock_);
}

void WorkingFolder::removeAbandoned(const QString& tempDir, const QString& prefix,
                                    const std::function<void(const QString& folder)>& beforeRemoving) {
  const QDir folder(tempDir);
  // Locks first: a folder whose lock is gone was left by a process killed before it made one, or long ago.
  for (const QString& lock : folder.entryList({prefix + QStringLiteral("*") + kLockSuffix}, QDir::Files | QDir::Hidden)) {
    const QString path = folder.filePath(lock);
    const int held = openHeld(path, O_RDWR);
    if (held < 0) continue;
    const QString abandoned = path.chopped(kLockSuffix.size());
    if (beforeRemoving && QFileInfo(abandoned).isDir()) beforeRemoving(abandoned);
    QDir(abandoned).removeRecursively();
    // Unlinked while still held: a process that opened the file meanwhile then fails the name
    // comparison in openHeld().
    QFile::remove(path);
    ::close(held);
  }
  for (const QString& name : folder.entryList({prefix + QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    const QString path = folder.filePath(name);
    // A lock file still here belongs to work in progress or begun since the first pass.
    if (QFileInfo::exists(path + kLockSuffix)) continue;
    if (beforeRemoving) beforeRemoving(path);
    QDir(path).removeRecursively();
  }
}

HeldFile::~HeldFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

bool HeldFile::tryHold() {
  if (descriptor_ < 0) descriptor_ = openHeld(path_, O_RDWR | O_CREAT);
  return descriptor_ >= 0;
}

void removeAbandonedFiles(const QString& folder, const QString& nameFilter) {
  const QDir dir(folder);
  for (const QString& name : dir.entryList({nameFilter}, QDir::Files | QDir::Hidden)) {
    HeldFile file(dir.filePath(name));
    if (file.tryHold()) QFile::remove(dir.filePath(name));
  }
}

}  // namespace morvado
