#include "features/backup/data/local_backup_archive.h"

#include "core/services/backup/database_backup.h"
#include "core/utils/background.h"
#include "core/utils/build_settings.h"
#include "features/billing/data/bill_archive_service.h"
#include "features/reports/data/sales_report_csv.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <zlib.h>

#include <stdexcept>

namespace morvado {

namespace {

using ArchiveJson = nlohmann::ordered_json;

const QString kArchiveFormat = QStringLiteral("morvado-backup-v1");
const QString kArchivedDatabase = QStringLiteral("data/cartello.sqlite");
const QString kSettingsSnapshot = QStringLiteral("data/settings_snapshot.json");
const QString kSalesCsv = QStringLiteral("data/sales_export.csv");
const QString kManifest = QStringLiteral("manifest.json");
const QStringList kCarriedFolders = {QStringLiteral("item_images"), QStringLiteral("branding")};

[[noreturn]] void failArchive(const QString& sentence) { throw std::runtime_error(sentence.toStdString()); }
[[noreturn]] void refuseArchive(const QString& sentence) { throw RestoreRefused(sentence.toStdString()); }

QString workingFolder(const QString& tempDir, const QString& prefix, const QDateTime& now) {
  return QDir(tempDir).filePath(prefix + QString::number(now.toMSecsSinceEpoch()));
}

void makeFolder(const QString& folder) {
  if (!QDir().mkpath(folder)) failArchive(QStringLiteral("Could not create the folder %1.").arg(QDir::toNativeSeparators(folder)));
}

void writeWholeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
    failArchive(QStringLiteral("Could not write %1.").arg(QDir::toNativeSeparators(path)));
  }
}

// Files only: a folder that holds no file is not made again.
void copyTree(const QString& from, const QString& to) {
  makeFolder(to);
  const QDir source(from);
  QDirIterator files(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString file = files.next();
    const QString target = QDir(to).filePath(source.relativeFilePath(file));
    makeFolder(QFileInfo(target).absolutePath());
    QFile::remove(target);
    if (!QFile::copy(file, target)) failArchive(QStringLiteral("Could not copy %1.").arg(QDir::toNativeSeparators(file)));
  }
}

QString createdAtText(const QDateTime& now) {
  const QDateTime utc = now.toUTC();
  return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("Z");
}

ArchiveJson preferenceValueJson(const Preferences::Value& value) {
  return std::visit(
      [](const auto& held) -> ArchiveJson {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, QString>) {
          return held.toStdString();
        } else if constexpr (std::is_same_v<Held, QStringList>) {
          ArchiveJson list = ArchiveJson::array();
          for (const QString& text : held) list.push_back(text.toStdString());
          return list;
        } else {
          return held;
        }
      },
      value);
}

// The store names no kind: each is asked for in turn, the wrong ones throwing.
template <class Kind, class... Others>
std::optional<Preferences::Value> storedPreference(const Preferences& preferences, const QString& key) {
  try {
    if (std::optional<Kind> held = preferences.get<Kind>(key)) return Preferences::Value(std::move(*held));
    return std::nullopt;
  } catch (const PreferenceTypeError&) {
    if constexpr (sizeof...(Others) > 0) return storedPreference<Others...>(preferences, key);
    return std::nullopt;
  }
}

QByteArray settingsSnapshot(const Preferences& preferences) {
  ArchiveJson snapshot = ArchiveJson::object();
  for (const QString& key : preferences.keys()) {
    if (!LocalBackupArchive::carriesPreference(key)) continue;
    if (auto value = storedPreference<bool, qint64, QString, QStringList, double>(preferences, key)) snapshot[key.toStdString()] = preferenceValueJson(*value);
  }
  return QByteArray::fromStdString(snapshot.dump(2));
}

QByteArray manifestJson(const QDateTime& now, const BillCounts& counts, const QStringList& folders) {
  ArchiveJson includes = {"database", "settings_snapshot", "sales_export"};
  for (const QString& folder : folders) includes.push_back(folder.toStdString());
  const ArchiveJson manifest = {
      {"format", kArchiveFormat.toStdString()},
      {"createdAt", createdAtText(now).toStdString()},
      {"appVersion", build::kAppVersion},
      {"buildNumber", build::kBuildNumber},
      {"platform", "windows"},
      {"database", kArchivedDatabase.toStdString()},
      {"settings", kSettingsSnapshot.toStdString()},
      {"salesCsv", kSalesCsv.toStdString()},
      {"billCounts", {{"active", counts.active}, {"archived", counts.archived}}},
      {"includes", includes},
  };
  return QByteArray::fromStdString(manifest.dump(2));
}

// Every folder gets an entry of its own ("item_images/"); files are deflated
// with their time and mode.
void zipFolder(const QString& folder, const QString& target) {
  QFile::remove(target);
  QuaZip zip(target);
  zip.setUtf8Enabled(true);
  if (!zip.open(QuaZip::mdCreate)) failArchive(QStringLiteral("Could not create the backup file."));
  const QDir root(folder);
  QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (entries.hasNext()) {
    const QString path = entries.next();
    const QFileInfo info(path);
    const QString name = root.relativeFilePath(path) + (info.isDir() ? QStringLiteral("/") : QString());
    QuaZipNewInfo entryInfo(name, path);
    QuaZipFile entry(&zip);
    const int method = info.isDir() ? 0 : Z_DEFLATED;
    if (!entry.open(QIODevice::WriteOnly, entryInfo, nullptr, 0, method, Z_DEFAULT_COMPRESSION)) {
      failArchive(QStringLiteral("Could not write the backup file."));
    }
    if (!info.isDir()) {
      QFile source(path);
      if (!source.open(QIODevice::ReadOnly)) failArchive(QStringLiteral("Could not read %1.").arg(QDir::toNativeSeparators(path)));
      while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (entry.write(chunk) != chunk.size()) failArchive(QStringLiteral("Could not write the backup file."));
      }
    }
    entry.close();
    if (entry.getZipError() != ZIP_OK) failArchive(QStringLiteral("Could not write the backup file."));
  }
  zip.close();
  if (zip.getZipError() != ZIP_OK) failArchive(QStringLiteral("Could not write the backup file."));
}

// Where an entry or a manifest path lands inside `folder`; empty when it would
// land outside it (an absolute path, a drive, or ".." climbing out).
QString insideFolder(const QString& folder, const QString& name) {
  QString relative = name;
  relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(relative) ||
      (relative.size() > 1 && relative.at(1) == QLatin1Char(':'))) {
    return {};
  }
  const QString root = QDir::cleanPath(folder);
  const QString joined = QDir::cleanPath(root + QLatin1Char('/') + relative);
  if (!joined.startsWith(root + QLatin1Char('/'))) return {};
  return joined;
}

QString outsideEntryMessage(const QString& name) {
  return QStringLiteral("Invalid backup: the entry \"%1\" points outside the backup").arg(name);
}

// Every name is checked before the first byte is written, so a crafted archive writes nothing.
void extractArchive(const QString& archive, const QString& folder) {
  QuaZip zip(archive);
  if (!zip.open(QuaZip::mdUnzip)) refuseArchive(QStringLiteral("This file is not a Morvado backup."));
  const QStringList names = zip.getFileNameList();
  if (zip.getZipError() != UNZ_OK) refuseArchive(QStringLiteral("This file is not a Morvado backup."));
  for (const QString& name : names) {
    if (insideFolder(folder, name).isEmpty()) refuseArchive(outsideEntryMessage(name));
  }
  for (const QString& name : names) {
    if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'))) continue;
    const QString target = insideFolder(folder, name);
    makeFolder(QFileInfo(target).absolutePath());
    if (!zip.setCurrentFile(name)) refuseArchive(QStringLiteral("This backup is damaged and cannot be restored."));
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly)) refuseArchive(QStringLiteral("This backup is damaged and cannot be restored."));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      failArchive(QStringLiteral("Could not write %1.").arg(QDir::toNativeSeparators(target)));
    }
    while (!entry.atEnd()) {
      const QByteArray chunk = entry.read(1 << 20);
      if (chunk.isEmpty() && entry.getZipError() != UNZ_OK) break;
      if (out.write(chunk) != chunk.size()) failArchive(QStringLiteral("Could not write %1.").arg(QDir::toNativeSeparators(target)));
    }
    entry.close();
    // A wrong checksum shows only at the close.
    if (entry.getZipError() != UNZ_OK) refuseArchive(QStringLiteral("This backup is damaged and cannot be restored."));
  }
}

QString databaseWithoutManifest(const QString& folder) {
  for (const QString& candidate : {kArchivedDatabase, QString::fromLatin1(kDatabaseFileName)}) {
    const QString path = QDir(folder).filePath(candidate);
    if (QFileInfo(path).isFile()) return path;
  }
  QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString file = files.next();
    if (file.endsWith(QStringLiteral(".sqlite"))) return file;
  }
  refuseArchive(QStringLiteral("Invalid backup: no database (.sqlite) found in ZIP"));
}

QString databaseOfManifest(const QString& folder, const QString& manifestFile) {
  QFile file(manifestFile);
  if (!file.open(QIODevice::ReadOnly)) failArchive(QStringLiteral("Could not read the backup's manifest."));
  const ArchiveJson manifest = ArchiveJson::parse(file.readAll().toStdString(), nullptr, false);
  if (!manifest.is_object()) refuseArchive(QStringLiteral("Invalid backup: the manifest is not a JSON object"));
  const auto text = [&manifest](const char* member, const QString& fallback) {
    const auto found = manifest.find(member);
    if (found == manifest.end() || found->is_null()) return fallback;
    return found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString::fromStdString(found->dump());
  };
  const QString format = text("format", QString());
  if (!format.isEmpty() && format != kArchiveFormat) refuseArchive(QStringLiteral("Unsupported backup format: ") + format);
  const QString named = text("database", kArchivedDatabase);
  const QString database = insideFolder(folder, named);
  if (database.isEmpty()) refuseArchive(outsideEntryMessage(named));
  if (!QFileInfo(database).isFile()) refuseArchive(QStringLiteral("Invalid backup: database file missing"));
  return database;
}

QString databaseInArchive(const QString& folder) {
  const QString manifest = QDir(folder).filePath(kManifest);
  return QFileInfo(manifest).isFile() ? databaseOfManifest(folder, manifest) : databaseWithoutManifest(folder);
}

// The extracted tree goes in beside the old one, which then steps aside and is
// removed, so the folder's name never holds half of either.
void replaceFolder(const QString& extracted, const QString& live) {
  const QString incoming = live + QStringLiteral(".restoring");
  const QString outgoing = live + QStringLiteral(".replaced");
  QDir(incoming).removeRecursively();
  QDir(outgoing).removeRecursively();
  copyTree(extracted, incoming);
  if (QFileInfo::exists(live) && !QDir().rename(live, outgoing)) {
    failArchive(QStringLiteral("Could not replace %1.").arg(QDir::toNativeSeparators(live)));
  }
  if (!QDir().rename(incoming, live)) failArchive(QStringLiteral("Could not replace %1.").arg(QDir::toNativeSeparators(live)));
  QDir(outgoing).removeRecursively();
}

std::optional<Preferences::Value> snapshotValue(const ArchiveJson& value) {
  if (value.is_string()) return Preferences::Value(QString::fromStdString(value.get<std::string>()));
  if (value.is_boolean()) return Preferences::Value(value.get<bool>());
  if (value.is_number_integer()) return Preferences::Value(value.get<qint64>());
  if (value.is_number_float()) return Preferences::Value(value.get<double>());
  if (value.is_array()) {
    QStringList texts;
    for (const ArchiveJson& element : value) {
      texts.append(QString::fromStdString(element.is_string() ? element.get<std::string>() : element.dump()));
    }
    return Preferences::Value(texts);
  }
  return std::nullopt;
}

std::vector<std::pair<QString, Preferences::Value>> readSnapshot(const QString& file) {
  std::vector<std::pair<QString, Preferences::Value>> values;
  QFile snapshot(file);
  if (!snapshot.open(QIODevice::ReadOnly)) return values;
  const ArchiveJson members = ArchiveJson::parse(snapshot.readAll().toStdString(), nullptr, false);
  if (!members.is_object()) return values;
  for (const auto& [key, value] : members.items()) {
    const QString name = QString::fromStdString(key);
    if (!LocalBackupArchive::carriesPreference(name)) continue;
    if (auto stored = snapshotValue(value)) values.emplace_back(name, std::move(*stored));
  }
  return values;
}

}  // namespace

QString LocalBackupArchive::archiveName(const QDateTime& now) {
  return QStringLiteral("morvado_backup_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".zip");
}

bool LocalBackupArchive::carriesPreference(const QString& key) {
  const QString lower = key.toLower();
  for (const char* secret : {"token", "secret", "password", "api_key", "account_key", "signing_key", "pin_hash"}) {
    if (lower.contains(QLatin1String(secret))) return false;
  }
  return !lower.endsWith(QStringLiteral("_key"));
}

Task<void> LocalBackupArchive::buildZipFile(QString target, QDateTime now) const {
  const QString folder = workingFolder(place_.tempDir, QStringLiteral("morvado_backup_"), now);
  std::exception_ptr failure;
  try {
    co_await buildIn(folder, target, now);
  } catch (...) {
    failure = std::current_exception();
  }
  co_await runInBackground([folder] { QDir(folder).removeRecursively(); });
  if (failure) std::rethrow_exception(failure);
}

Task<void> LocalBackupArchive::restoreFromZipFile(QString archive, QDateTime now) const {
  const QString folder = workingFolder(place_.tempDir, QStringLiteral("morvado_restore_"), now);
  std::exception_ptr failure;
  try {
    co_await restoreThrough(folder, archive, now);
  } catch (...) {
    failure = std::current_exception();
  }
  co_await runInBackground([folder] { QDir(folder).removeRecursively(); });
  if (failure) std::rethrow_exception(failure);
}

Task<void> LocalBackupArchive::buildIn(QString folder, QString target, QDateTime now) const {
  const QString databaseFile = place_.databaseFile;
  co_await runInBackground([folder, databaseFile] {
    QDir(folder).removeRecursively();
    makeFolder(QDir(folder).filePath(QStringLiteral("data")));
    if (!QFileInfo(databaseFile).isFile()) failArchive(QStringLiteral("Database not found"));
  });
  co_await backupDatabase(place_.database, QDir(folder).filePath(kArchivedDatabase));
  QByteArray settings = QByteArrayLiteral("{}");
  if (place_.preferences) {
    co_await place_.preferences->load();
    settings = settingsSnapshot(*place_.preferences);
  }
  const QString csv = co_await salesReportCsv(place_.database);
  const BillCounts counts = co_await BillArchiveService(place_.database).billCounts();
  const QString documents = QFileInfo(databaseFile).absolutePath();
  co_await runInBackground([folder, documents, settings, csv, counts, now, target] {
    writeWholeFile(QDir(folder).filePath(kSettingsSnapshot), settings);
    writeWholeFile(QDir(folder).filePath(kSalesCsv), csv.toUtf8());
    QStringList present;
    for (const QString& carried : kCarriedFolders) {
      if (QFileInfo(QDir(documents).filePath(carried)).isDir()) present.append(carried);
    }
    writeWholeFile(QDir(folder).filePath(kManifest), manifestJson(now, counts, present));
    for (const QString& carried : present) copyTree(QDir(documents).filePath(carried), QDir(folder).filePath(carried));
    const QString partial = target + QStringLiteral(".part");
    makeFolder(QFileInfo(target).absolutePath());
    try {
      zipFolder(folder, partial);
      QFile::remove(target);
      if (!QFile::rename(partial, target)) failArchive(QStringLiteral("Could not save the backup file."));
    } catch (...) {
      QFile::remove(partial);
      throw;
    }
  });
}

Task<void> LocalBackupArchive::restoreThrough(QString folder, QString archive, QDateTime now) const {
  const QStringList libraries = place_.sqliteLibraries;
  const QString database = co_await runInBackground([folder, archive] {
    QDir(folder).removeRecursively();
    makeFolder(folder);
    extractArchive(archive, folder);
    return databaseInArchive(folder);
  });
  // restoreDatabase checks the file before it closes the database; nothing of the register is touched before.
  co_await restoreDatabase(place_.database, place_.databaseFile, database, now, libraries);
  const QString documents = QFileInfo(place_.databaseFile).absolutePath();
  co_await runInBackground([folder, documents] {
    for (const QString& carried : kCarriedFolders) {
      const QString extracted = QDir(folder).filePath(carried);
      if (QFileInfo(extracted).isDir()) replaceFolder(extracted, QDir(documents).filePath(carried));
    }
  });
  if (place_.preferences) {
    co_await place_.preferences->load();
    const auto values = co_await runInBackground([folder] { return readSnapshot(QDir(folder).filePath(kSettingsSnapshot)); });
    for (const auto& [key, value] : values) co_await place_.preferences->set(key, value);
  }
}

}  // namespace morvado
