#include "core/services/backup/database_backup.h"

#include "core/database/database_file_claim.h"
#include "core/database/schema_history.h"
#include "core/database/sqlite_session.h"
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

#include <set>

namespace morvado {

namespace {

const QString kNotABackup = QStringLiteral("This file is not a Morvado backup.");
const QString kDamaged = QStringLiteral("This backup is damaged and cannot be restored.");
const QString kTooNew = QStringLiteral("This backup comes from a newer version of Morvado. Update the app first.");
const QString kRestoringSuffix = QStringLiteral(".restoring");
const QStringList kDatabaseCompanions = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

QString stamp(const QDateTime& now) { return now.toString(QStringLiteral("yyyyMMdd_HHmmss")); }

[[noreturn]] void fail(const QString& sentence) { throw std::runtime_error(sentence.toStdString()); }
[[noreturn]] void refuse(const QString& sentence) { throw RestoreRefused(sentence.toStdString()); }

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
    if (!QFileInfo(file).isFile()) refuse(kNotABackup);
    if (api_->openV2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      api_->closeV2(db_);
      db_ = nullptr;
      refuse(kNotABackup);
    }
  }
  ~ForeignDatabase() {
    if (db_) api_->closeV2(db_);
  }
  ForeignDatabase(const ForeignDatabase&) = delete;
  ForeignDatabase& operator=(const ForeignDatabase&) = delete;

  // The first column of every row as text; any SQLite error refuses the file.
  QStringList firstColumn(const QString& sql, const QString& argument = {}) const {
    return column(sql, argument, 0);
  }
  QStringList column(const QString& sql, const QString& argument, int index) const {
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (api_->prepareV3(db_, text.constData(), -1, 0, &statement, nullptr) != SQLITE_OK) {
      api_->finalize(statement);
      refuse(kNotABackup);
    }
    const QByteArray bound = argument.toUtf8();
    if (!argument.isEmpty()) api_->bindText(statement, 1, bound.constData(), static_cast<int>(bound.size()), SQLITE_TRANSIENT);
    QStringList values;
    int stepped = SQLITE_ROW;
    while ((stepped = api_->step(statement)) == SQLITE_ROW) {
      values.append(QString::fromUtf8(reinterpret_cast<const char*>(api_->columnText(statement, index))));
    }
    api_->finalize(statement);
    if (stepped != SQLITE_DONE) refuse((stepped & 0xff) == SQLITE_CORRUPT ? kDamaged : kNotABackup);
    return values;
  }

 private:
  std::shared_ptr<const SqliteApi> api_;
  sqlite3* db_ = nullptr;
};

QString quotedName(const QString& name) {
  QString quoted = name;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Every table and column the file's own version had, compared with this build's history of the schema: a file with
// a part missing would be taken and fail later, in the middle of a sale.
void checkWholeSchema(const ForeignDatabase& file, int version) {
  const QStringList tables = file.firstColumn(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table';"));
  const std::set<QString> present(tables.begin(), tables.end());
  for (const auto& [table, columns] : schemaColumnsAt(version)) {
    if (!present.contains(table)) refuse(QStringLiteral("Invalid backup: the database has no table \"%1\"").arg(table));
    const QStringList names = file.column(QStringLiteral("PRAGMA table_info(%1);").arg(quotedName(table)), {}, 1);
    const std::set<QString> found(names.begin(), names.end());
    for (const QString& column : columns) {
      if (!found.contains(column)) {
        refuse(QStringLiteral("Invalid backup: the table \"%1\" has no column \"%2\"").arg(table, column));
      }
    }
  }
}

void checkForeignDatabase(const ForeignDatabase& file) {
  const QStringList integrity = file.firstColumn(QStringLiteral("PRAGMA integrity_check;"));
  if (integrity != QStringList{QStringLiteral("ok")}) refuse(kDamaged);
  const QStringList version = file.firstColumn(QStringLiteral("PRAGMA user_version;"));
  const int stored = version.isEmpty() ? 0 : version.front().toInt();
  if (stored > AppDatabase::schemaVersion) refuse(kTooNew);
  if (stored < 1) refuse(kNotABackup);
  checkWholeSchema(file, stored);
}

// The upgrade the register would make at its next start, made now on the copy: a file it cannot upgrade is refused
// while the register still has its own.
void upgradeStaged(const QString& staged, const QStringList& libraries) {
  const DatabaseSchema schema = AppDatabase::schema();
  OpenPlan plan;
  plan.file = staged;
  plan.sqliteLibraries = libraries;
  plan.schemaVersion = schema.version;
  plan.createStatements = schema.createStatements;
  plan.upgrade = schema.upgrade;
  plan.lookupIndexStatements = schema.lookupIndexStatements;
  plan.uniqueIndexStatements = schema.uniqueIndexStatements;
  SqliteSession session;
  session.open(plan);
  try {
    session.run(QStringLiteral("PRAGMA user_version;"));
  } catch (const std::exception& error) {
    session.close();
    refuse(QStringLiteral("Invalid backup: its database could not be brought up to this version of Morvado (%1)")
               .arg(QString::fromUtf8(error.what())));
  }
  // One file again: the write-ahead log goes back into it at the close.
  session.close();
}

// A WAL left beside the old file after its close would be read as part of the
// file put in its place, so the old file takes in its log first.
void foldInLeftoverLog(const QString& databaseFile, const QStringList& libraries) {
  if (QFileInfo::exists(databaseFile + QStringLiteral("-wal"))) {
    const ForeignDatabase old(libraries, databaseFile);
    old.firstColumn(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
  }
  for (const QString& companion : kDatabaseCompanions) removeIfThere(databaseFile + companion);
}

QString besideDatabase(const QString& databaseFile, const QString& name) {
  return QDir(QFileInfo(databaseFile).absolutePath()).filePath(name);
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
    // On the reading connection: VACUUM INTO reads in one transaction of its own, so the copy is whole and
    // consistent, and the register's writes (a checkout) go on beside it.
    co_await database->reports().customStatement(QStringLiteral("VACUUM INTO ?"), {toSqlValue(partial)});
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

RegisterRestore::RegisterRestore(Register place, QDateTime now)
    : place_(std::move(place)), kept_(place_.databaseFile + QStringLiteral(".before_restore_") + stamp(now)) {}

QString RegisterRestore::stagedDatabase() const { return place_.databaseFile + kRestoringSuffix; }

QString RegisterRestore::stagedFolder(const QString& name) const {
  return besideDatabase(place_.databaseFile, name) + kRestoringSuffix;
}

Task<void> RegisterRestore::begin(QStringList folders, bool settings) {
  // A second restore within the same second keeps its own copy of what it replaces.
  const QString stamped = kept_;
  kept_ = co_await runInBackground([stamped] {
    QString kept = stamped;
    for (int n = 2; QFileInfo::exists(kept); ++n) kept = stamped + QLatin1Char('_') + QString::number(n);
    return kept;
  });
  replacements_ = {{.live = place_.databaseFile, .staged = stagedDatabase(), .keptAs = kept_, .companions = kDatabaseCompanions}};
  for (const QString& folder : folders) {
    replacements_.push_back({.live = besideDatabase(place_.databaseFile, folder), .staged = stagedFolder(folder)});
  }
  if (settings && place_.preferences) {
    const QString file = place_.preferences->filePath();
    replacements_.push_back({.live = file, .staged = file + kRestoringSuffix});
  }
  journal_ = std::make_shared<ReplacementJournal>(restoreJournalOf(place_.databaseFile));
  const std::shared_ptr<ReplacementJournal> journal = journal_;
  const std::vector<Replacement> replacements = replacements_;
  const QString folder = QFileInfo(place_.databaseFile).absolutePath();
  co_await runInBackground([journal, replacements, folder] {
    if (!QDir().mkpath(folder)) fail(QStringLiteral("Could not create the folder %1.").arg(QDir::toNativeSeparators(folder)));
    journal->begin(replacements);
  });
}

Task<void> RegisterRestore::stageDatabaseFrom(QString file) {
  const QString staged = stagedDatabase();
  const QStringList libraries = place_.sqliteLibraries;
  co_await runInBackground([file, staged, libraries] {
    const ForeignDatabase source(libraries, file);
    // A copy through SQLite takes the source's own WAL along and leaves one file.
    source.firstColumn(QStringLiteral("VACUUM INTO ?;"), staged);
  });
}

Task<void> RegisterRestore::checkStagedDatabase() {
  const QString staged = stagedDatabase();
  const QStringList libraries = place_.sqliteLibraries;
  co_await runInBackground([staged, libraries] {
    checkForeignDatabase(ForeignDatabase(libraries, staged));
    upgradeStaged(staged, libraries);
    syncToDisk(staged);
  });
}

Task<void> RegisterRestore::stageSettings(std::vector<std::pair<QString, Preferences::Value>> values) {
  if (!place_.preferences) co_return;
  co_await place_.preferences->load();
  std::map<QString, Preferences::Value> settings = place_.preferences->values();
  for (auto& [key, value] : values) settings[key] = std::move(value);
  co_await place_.preferences->writeCopy(place_.preferences->filePath() + kRestoringSuffix, settings);
  settings_ = std::move(settings);
}

Task<QString> RegisterRestore::commit(std::shared_ptr<AppDatabase> database) {
  co_await database->close();
  const QString databaseFile = place_.databaseFile;
  const QStringList libraries = place_.sqliteLibraries;
  co_await runInBackground([databaseFile, libraries] { foldInLeftoverLog(databaseFile, libraries); });
  // From here the store writes the restored settings, also when it writes before its file is swapped.
  if (settings_) co_await place_.preferences->takeValues(*settings_);
  const std::shared_ptr<ReplacementJournal> journal = journal_;
  co_await runInBackground([journal] { journal->commit(); });
  AppLog::i(QStringLiteral("Restored; the previous database is kept as ") + kept_);
  co_return kept_;
}

Task<void> RegisterRestore::abandon() {
  if (!journal_) co_return;
  const std::shared_ptr<ReplacementJournal> journal = journal_;
  co_await runInBackground([journal] { journal->abandon(); });
}

Task<QString> restoreDatabase(std::shared_ptr<AppDatabase> database, QString databaseFile, QString source, QDateTime now,
                              QStringList sqliteLibraries) {
  RegisterRestore restore({.databaseFile = databaseFile, .sqliteLibraries = sqliteLibraries}, now);
  std::exception_ptr failure;
  QString kept;
  try {
    co_await restore.begin({}, false);
    co_await restore.stageDatabaseFrom(source);
    co_await restore.checkStagedDatabase();
    kept = co_await restore.commit(database);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await restore.abandon();
    std::rethrow_exception(failure);
  }
  co_return kept;
}

}  // namespace morvado
