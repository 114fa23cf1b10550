#include "core/database/database_file_claim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace morvado {

namespace {

std::mutex& claimsMutex() {
  static std::mutex mutex;
  return mutex;
}

// By the lock file's absolute path: the claims this process holds now.
std::map<QString, std::weak_ptr<DatabaseFileClaim>>& heldClaims() {
  static std::map<QString, std::weak_ptr<DatabaseFileClaim>> claims;
  return claims;
}

}  // namespace

DatabaseInUseException::DatabaseInUseException(const QString& file)
    : std::runtime_error(QStringLiteral("The database %1 is already open in another Morvado register. Close that "
                                        "register first, then start this one again.")
                             .arg(QDir::toNativeSeparators(file))
                             .toStdString()) {}

std::shared_ptr<DatabaseFileClaim> DatabaseFileClaim::claim(const QString& file) {
  const QString lockFile = QFileInfo(file).absoluteFilePath() + QStringLiteral(".lock");
  const std::lock_guard lock(claimsMutex());
  if (std::shared_ptr<DatabaseFileClaim> held = heldClaims()[lockFile].lock()) return held;
  const int descriptor = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) {
    throw std::runtime_error(
        QStringLiteral("The lock file %1 could not be opened.").arg(QDir::toNativeSeparators(lockFile)).toStdString());
  }
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    ::close(descriptor);
    throw DatabaseInUseException(file);
  }
  std::shared_ptr<DatabaseFileClaim> claimed(new DatabaseFileClaim(descriptor));
  heldClaims()[lockFile] = claimed;
  return claimed;
}

DatabaseFileClaim::~DatabaseFileClaim() { ::close(descriptor_); }

}  // namespace morvado
