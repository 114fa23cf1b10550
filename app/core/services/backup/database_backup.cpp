#include "core/services/backup/database_backup.h"

#include "core/logging/app_log.h"
#include "core/utils/background.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

#include <filesystem>
#include <set>
#include <system_error>

namespace morvado {

namespace {

const QString kNotABackup = QStringLiteral("This file is not a Morvado backup.");
const QString kDamaged = QStringLiteral("This backup is damaged and cannot be restored.");
const QString kTooNew = QStringLiteral("This backup comes from a newer version of Morvado. Update the app first.");

// Tables every register database has had since its first version.
const std::set<QString> kRegisterTables = {QStringLiteral("bills"), QStringLiteral("bill_items"),
                                           QStringLiteral("items"), QStringLiteral("categories")};

QString stamp(const QDateTime& now) { return now.toString(QStringLiteral("yyyyMMdd_HHmmss")); }

[[noreturn]] void fail(const QString& sentence) { throw std::runtime_error(sentence.toStdString()); }

// VACUUM INTO leaves the new file's pages to the OS cache; a rename must not
// get to the disk before them.
void syncToDisk(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) fail(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
#ifdef Q_OS_WIN
  const int synced = _commit(file.handle());
#else
  const int synced = ::fsync(file.handle());
#endif
  if (synced != 0) fail(QStringLiteral("Could not write %1 to the disk.").arg(QDir::toNativeSeparators(path)));
}

void removeIfThere(const QString& path) {
  if (QFileInfo::exists(path) && !QFile::remove(path)) {
    fail(QStringLiteral("Could not remove %1.").arg(QDir::toNativeSeparators(path)));
  }
}

void renameOrFail(const QString& from, const QString& to) {
  if (!QFile::rename(from, to)) {
    fail(QStringLiteral("Could not rename %1 to %2.").arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to)));
  }
}

// One connection to a file chosen outside the app, opened without creating it.
class ForeignDatabase {
 public:
  ForeignDatabase(const QStringList& libraries, const QString& file) : api_(loadSqliteApi(libraries)) {
    if (!QFileInfo(file).isFile()) throw RestoreRefused(kNotABackup.toStdString());
    if (api_->openV2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      api_->closeV2(db_);
      throw RestoreRefused(kNotABackup.toStdString());
    }
  }
  ~ForeignDatabase() {
    if (db_) api_->closeV2(db_);
  }
  ForeignDatabase(const ForeignDatabase&) = delete;
  ForeignDatabase& operator=(const ForeignDatabase&) = delete;

  // The first column of every row as text; any SQLite error refuses the file.
  QStringList firstColumn(const char* sql, const QString& argument = {}) const {
    sqlite3_stmt* statement = nullptr;
    if (api_->prepareV3(db_, sql, -1, 0, &statement, nullptr) != SQLITE_OK) {
      api_->finalize(statement);
      throw RestoreRefused(kNotABackup.toStdString());
    }
    const QByteArray bound = argument.toUtf8();
    if (!argument.isEmpty()) api_->bindText(statement, 1, bound.constData(), static_cast<int>(bound.size()), SQLITE_TRANSIENT);
    QStringList values;
    int stepped = SQLITE_ROW;
    while ((stepped = api_->step(statement)) == SQLITE_ROW) {
      values.append(QString::fromUtf8(reinterpret_cast<const char*>(api_->columnText(statement, 0))));
    }
    api_->finalize(statement);
    if (stepped != SQLITE_DONE) throw RestoreRefused(kNotABackup.toStdString());
    return values;
  }

 private:
  std::shared_ptr<const SqliteApi> api_;
  sqlite3* db_ = nullptr;
};

void checkForeignDatabase(const ForeignDatabase& file) {
  const QStringList integrity = file.firstColumn("PRAGMA integrity_check;");
  if (integrity != QStringList{QStringLiteral("ok")}) throw RestoreRefused(kDamaged.toStdString());
  const QStringList version = file.firstColumn("PRAGMA user_version;");
  const int stored = version.isEmpty() ? 0 : version.front().toInt();
  if (stored > AppDatabase::schemaVersion) throw RestoreRefused(kTooNew.toStdString());
  const QStringList tables = file.firstColumn("SELECT name FROM sqlite_master WHERE type = 'table';");
  const std::set<QString> present(tables.begin(), tables.end());
  for (const QString& table : kRegisterTables) {
    if (!present.contains(table)) throw RestoreRefused(kNotABackup.toStdString());
  }
  if (stored < 1) throw RestoreRefused(kNotABackup.toStdString());
}

// A WAL left beside the old file after its close would be read as part of the
// file put in its place, so the old file takes in its log first.
void foldInLeftoverLog(const QString& databaseFile, const QStringList& libraries) {
  if (QFileInfo::exists(databaseFile + QStringLiteral("-wal"))) {
    const ForeignDatabase old(libraries, databaseFile);
    old.firstColumn("PRAGMA wal_checkpoint(TRUNCATE);");
  }
  removeIfThere(databaseFile + QStringLiteral("-wal"));
  removeIfThere(databaseFile + QStringLiteral("-shm"));
  removeIfThere(databaseFile + QStringLiteral("-journal"));
}

void syncFolder(const QString& folder) {
#ifndef Q_OS_WIN
  QFile directory(folder);
  if (directory.open(QIODevice::ReadOnly)) ::fsync(directory.handle());
#else
  Q_UNUSED(folder);
#endif
}

// The old file keeps a second name (a hard link, or a synced copy where links
// are not possible) before the restored one takes its place in one rename, so
// at every moment the database's name holds a whole file, old or new.
void keepAside(const QString& databaseFile, const QString& kept) {
  removeIfThere(kept);
  std::error_code linkError;
  std::filesystem::create_hard_link(databaseFile.toStdU16String(), kept.toStdU16String(), linkError);
  if (!linkError) return;
  const QString partial = kept + QStringLiteral(".part");
  removeIfThere(partial);
  if (!QFile::copy(databaseFile, partial)) fail(QStringLiteral("Could not keep a copy of the current data."));
  syncToDisk(partial);
  renameOrFail(partial, kept);
}

void replaceAtOnce(const QString& from, const QString& to) {
  std::error_code error;
  std::filesystem::rename(from.toStdU16String(), to.toStdU16String(), error);
  if (error) {
    fail(QStringLiteral("Could not put the backup in place of %1.").arg(QDir::toNativeSeparators(to)));
  }
  syncFolder(QFileInfo(to).absolutePath());
}

void swapInRestoredFile(const QString& databaseFile, const QString& staged, const QString& kept,
                        const QStringList& libraries) {
  const bool hadFile = QFileInfo::exists(databaseFile);
  if (hadFile) {
    foldInLeftoverLog(databaseFile, libraries);
    keepAside(databaseFile, kept);
  }
  replaceAtOnce(staged, databaseFile);
  try {
    checkForeignDatabase(ForeignDatabase(libraries, databaseFile));
  } catch (...) {
    // The new file does not open here: the old one goes back under its name.
    if (hadFile) replaceAtOnce(kept, databaseFile);
    throw;
  }
}

}  // namespace

Task<void> backupDatabase(std::shared_ptr<AppDatabase> database, QString target) {
  const QString partial = target + QStringLiteral(".part");
  co_await runInBackground([target, partial] {
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder)) fail(QStringLiteral("Could not create the folder %1.").arg(QDir::toNativeSeparators(folder)));
    removeIfThere(partial);
  });
  try {
    co_await database->customStatement(QStringLiteral("VACUUM INTO ?"), {toSqlValue(partial)});
    co_await runInBackground([partial, target] {
      syncToDisk(partial);
      removeIfThere(target);
      renameOrFail(partial, target);
    });
  } catch (...) {
    QFile::remove(partial);
    throw;
  }
}

Task<void> checkRestorable(QString file, QStringList sqliteLibraries) {
  co_await runInBackground([file, sqliteLibraries] { checkForeignDatabase(ForeignDatabase(sqliteLibraries, file)); });
}

Task<QString> restoreDatabase(std::shared_ptr<AppDatabase> database, QString databaseFile, QString source, QDateTime now,
                              QStringList sqliteLibraries) {
  const QString staged = databaseFile + QStringLiteral(".restoring");
  co_await runInBackground([source, staged, sqliteLibraries] {
    removeIfThere(staged);
    const ForeignDatabase file(sqliteLibraries, source);
    checkForeignDatabase(file);
    try {
      // A copy through SQLite takes the source's own WAL along and leaves one file.
      file.firstColumn("VACUUM INTO ?;", staged);
      syncToDisk(staged);
    } catch (...) {
      QFile::remove(staged);
      fail(QStringLiteral("The backup could not be copied next to the database."));
    }
  });
  const QString kept = databaseFile + QStringLiteral(".before_restore_") + stamp(now);
  co_await database->close();
  try {
    co_await runInBackground([databaseFile, staged, kept, sqliteLibraries] {
      swapInRestoredFile(databaseFile, staged, kept, sqliteLibraries);
    });
  } catch (...) {
    QFile::remove(staged);
    throw;
  }
  AppLog::i(QStringLiteral("Database restored; the previous file is kept as ") + kept);
  co_return kept;
}

}  // namespace morvado
