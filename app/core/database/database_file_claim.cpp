/*
 * Takes an flock on a lock file beside the database and shares the claim inside the process
 * through a map of weak pointers. claim() repeats claimNow() until it succeeds or the patience
 * runs out; claimNow() hands out the live claim, or takes the lock, records it and finishes a
 * pending restore. The destructor closes the descriptor, which lets the lock go. One mutex guards
 * the map for claiming and for isClaimedDatabaseFile().
 */
#include "core/database/database_file_claim.h"

#include "core/utils/replacement_journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <thread>

namespace morvado {

namespace {

std::mutex& claimsMutex() {
  static std::mutex mutex;
  return mutex;
}

// By the lock file's absolute path: the claims this process holds now.
std::map<QString, std::weak_ptr<DatabaseFileClaim>>& heldClaims() {
  // Weak pointers, so the map itself keeps no claim alive; an entry may outlive its claim.
  static std::map<QString, std::weak_ptr<DatabaseFileClaim>> claims;
  return claims;
}

const QString kLockSuffix = QStringLiteral(".lock");
constexpr std::chrono::milliseconds kClaimRetry{25};

}  // namespace

DatabaseInUseException::DatabaseInUseException(const QString& file)
    : std::runtime_error(QStringLiteral("The database %1 is already open in another Morvado register. Close that "
                                        "register first, then start this one again.")
                             .arg(QDir::toNativeSeparators(file))
                             .toStdString()) {}

std::shared_ptr<DatabaseFileClaim> DatabaseFileClaim::claim(const QString& file, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    try {
      return claimNow(file);
    } catch (const DatabaseInUseException&) {
      // Checked after an attempt, so a patience of zero still gives one try.
      if (std::chrono::steady_clock::now() >= deadline) throw;
    }
    std::this_thread::sleep_for(kClaimRetry);
  }
}

std::shared_ptr<DatabaseFileClaim> DatabaseFileClaim::claimNow(const QString& file) {
  const QString lockFile = QFileInfo(file).absoluteFilePath() + kLockSuffix;
  const std::lock_guard lock(claimsMutex());
  // flock treats a second open of the lock file as a rival even in this process, so a live claim
  // must be shared.
  if (std::shared_ptr<DatabaseFileClaim> held = heldClaims()[lockFile].lock()) return held;
  const int descriptor = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) {
    throw std::runtime_error(
        QStringLiteral("The lock file %1 could not be opened.").arg(QDir::toNativeSeparators(lockFile)).toStdString());
  }
  // LOCK_NB fails at once; a blocking call would wait with the mutex held.
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    ::close(descriptor);
    throw DatabaseInUseException(file);
  }
  std::shared_ptr<DatabaseFileClaim> claimed(new DatabaseFileClaim(descriptor));
  // If finish() throws, the claim is destroyed and this entry expires, so a later call starts
  // afresh.
  heldClaims()[lockFile] = claimed;
  // Nobody else has the file now: a restore killed before it ended is completed or undone before anyone reads it.
  ReplacementJournal::finish(restoreJournalOf(file));
  return claimed;
}

bool DatabaseFileClaim::isClaimedDatabaseFile(const QString& path) {
  const QFileInfo asked(path);
  // The folder as the file system knows it, so a link or "a/../b" names the same file.
  const QString folder = QFileInfo(asked.absolutePath()).canonicalFilePath();
  if (folder.isEmpty()) return false;
  const QString name = asked.fileName();
  const std::lock_guard lock(claimsMutex());
  for (const auto& [lockFile, claim] : heldClaims()) {
    if (claim.expired()) continue;
    // "/data/shop.db.lock" gives "/data/shop.db", so "shop.db-wal" in that folder matches.
    const QFileInfo database(lockFile.chopped(kLockSuffix.size()));
    if (QFileInfo(database.absolutePath()).canonicalFilePath() != folder) continue;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      if (name == database.fileName() + QLatin1String(suffix)) return true;
    }
  }
  return false;
}

QString restoreJournalOf(const QString& databaseFile) {
  return QFileInfo(databaseFile).absoluteFilePath() + QStringLiteral(".restore");
}

void completeInterruptedRestore(const QString& databaseFile) {
  try {
    // The result is dropped at once, which ends the claim unless this process holds it elsewhere.
    DatabaseFileClaim::claim(databaseFile);
  } catch (const std::exception&) {
    // Another register holds the file; its own start saw to it.
  }
}

DatabaseFileClaim::~DatabaseFileClaim() { ::close(descriptor_); }

}  // namespace morvado
