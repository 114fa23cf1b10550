/*
 * Writes the register's database, settings, sales CSV and picture folders into one ZIP archive,
 * and restores a register from such an archive. A backup snapshots the live database, builds the
 * archive as a ".part" file and renames it when complete. A restore first plans from the archive's
 * table of entries, then stages the parts, checks the staged database and commits. Sizes and names
 * in an archive are treated as claims: names must resolve inside it, and bytes are counted as they
 * unpack. The same filter decides which preferences go out and which come back.
 */
#include "features/backup/data/local_backup_archive.h"

#include "core/database/sqlite_session.h"
#include "core/services/backup/database_backup.h"
#include "core/utils/background.h"
#include "core/utils/build_settings.h"
#include "core/utils/owner_only_files.h"
#include "core/utils/working_folder.h"
#include "features/inventory/data/csv_text.h"
#include "features/reports/data/sales_report_csv.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>

namespace morvado {

namespace {

using ArchiveJson = nlohmann::ordered_json;

// Written to the manifest and compared on restore; with another value here, archives that carry
// this one would be refused.
const QString kArchiveFormat = QStringLiteral("morvado-backup-v1");
const QString kArchivedDatabase = QStringLiteral("data/cartello.sqlite");
const QString kSettingsSnapshot = QStringLiteral("data/settings_snapshot.json");
const QString kSalesCsv = QStringLiteral("data/sales_export.csv");
const QString kManifest = QStringLiteral("manifest.json");
// The backup packs these from beside the database, and the restore replaces those the archive has.
// Adding a name extends both directions.
const QStringList kCarriedFolders = {QStringLiteral("item_images"), QStringLiteral("branding")};
const QString kBackupFolderPrefix = QStringLiteral("morvado_backup_");
// In a backup's working folder: the path of the archive it writes, for the start after a kill to remove.
const QString kArchiveNote = QStringLiteral("archive_being_written");
// The files of the carried folders a restore takes: pictures, of the kinds the register shows.
const QStringList kPictureSuffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("webp"), QStringLiteral("gif"),  QStringLiteral("bmp")};
// Pictures hardly compress; an entry that inflates beyond this many times its packed size is no picture.
constexpr qint64 kMostPictureInflation = 100;
// Small parts read whole into memory.
constexpr qint64 kMostManifestBytes = 1 << 20;
// 8 MiB, checked against the declared size and again against the bytes that really come out.
constexpr qint64 kMostSettingsBytes = 8 << 20;
// 1 MiB per read or write, so a large database or picture is not held in memory as a whole.
constexpr qint64 kChunkBytes = 1 << 20;
// Deflate's fastest level: the database is most of an archive, and at the default level packing it took longer than
// the snapshot itself, for an archive an eighth smaller.
constexpr int kDeflateLevel = Z_BEST_SPEED;

const QString kNotAnArchive = QStringLiteral("This file is not a Morvado backup.");
const QString kDamaged = QStringLiteral("This backup is damaged and cannot be restored.");

// Settings that tie this register to its place: its waiter pairing and device identities, the kitchen printer's
// address on its network, and its links to outside accounts (the shop's company in the maker's cloud, which goes
// with the account key and the cloud sign-in that stay here; the Google sign-in's client, which goes with its
// secret). Restored onto another PC they would send its tickets or its data where that PC has no business sending
// them; the owner sets them there again.
const std::set<QString> kRegisterOwnPreferences = {
    QStringLiteral("waiter_pairing_code"),   QStringLiteral("waiter_devices_v1"),
    QStringLiteral("waiter_connection_v1"),  QStringLiteral("php_cloud_device_id"),
    QStringLiteral("install_id_v1"),         QStringLiteral("morvado_ga4_client_id"),
    QStringLiteral("kitchen_printer_host"),  QStringLiteral("kitchen_printer_silent_host"),
    QStringLiteral("company_id"),            QStringLiteral("google_sign_in_client_id")};

// For failures of this machine, such as a folder that cannot be made or a file that cannot be
// read.
[[noreturn]] void failArchive(const QString& sentence) { throw std::runtime_error(sentence.toStdString()); }
// For an archive that cannot be taken as it is: damaged, foreign, pointing outside itself or too
// large for the disk. The separate type lets a caller tell this from a failure.
[[noreturn]] void refuseArchive(const QString& sentence) { throw RestoreRefused(sentence.toStdString()); }

void makeFolder(const QString& folder) {
  if (!QDir().mkpath(folder)) failArchive(QStringLiteral("Could not create the folder %1.").arg(QDir::toNativeSeparators(folder)));
}

// The "Z" is added by hand because the format has no zone in it; 14:30 at +05:30 is written as
// 09:00:00.000Z.
QString createdAtText(const QDateTime& now) {
  const QDateTime utc = now.toUTC();
  return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("Z");
}

// Keeps the kind of each value in the JSON, so that snapshotValue can rebuild it: a text list
// becomes an array, while numbers and booleans stay what they are.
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

QByteArray settingsSnapshot(const Preferences& preferences) {
  ArchiveJson snapshot = ArchiveJson::object();
  for (const auto& [key, value] : preferences.values()) {
    // Secrets and settings of this one register are left out here, before anything reaches the
    // archive.
    if (LocalBackupArchive::carriesPreference(key)) snapshot[key.toStdString()] = preferenceValueJson(value);
  }
  return QByteArray::fromStdString(snapshot.dump(2));
}

struct ArchivedBillCounts {
  std::int64_t active = 0;
  std::int64_t archived = 0;
};

// Of these members the restore reads "format" and "database"; the others describe the archive.
// "includes" names the carried folders that were really present.
QByteArray manifestJson(const QDateTime& now, const ArchivedBillCounts& counts, const QStringList& folders) {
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

// The snapshot the archive is built from, read through SQLite as the register reads its own file.
class Snapshot {
 public:
  // Opened read-only, so counting and exporting cannot change the file that is being packed.
  Snapshot(const QString& file, const QStringList& libraries) {
    OpenPlan plan;
    plan.file = file;
    plan.sqliteLibraries = libraries;
    plan.schemaVersion = AppDatabase::schemaVersion;
    plan.readOnly = true;
    session_.open(plan);
  }
  ~Snapshot() { session_.close(); }
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;

  std::int64_t count(const QString& table) {
    // A table name cannot be bound as a parameter, so it goes into the text; the callers here pass
    // fixed names. COUNT gives one row even for an empty table, which is why the first row can be
    // taken.
    const StatementResult result = session_.run(QStringLiteral("SELECT COUNT(*) AS c FROM %1").arg(table));
    return result.rows.front().read<std::int64_t>(QStringLiteral("c"));
  }
  void select(const QString& sql, RowSink& sink) { session_.select(sql, {}, sink); }

 private:
  SqliteSession session_;
};

// One archive being written: entries in the order added, the file "<target>.part" held while it is.
class ArchiveWriter {
 public:
  ArchiveWriter(const QString& partial, std::shared_ptr<BackupProgress> progress)
      : file_(partial), held_(partial), zip_(&file_), progress_(std::move(progress)) {
    // The hold comes first and the conditions stop at the first failure, so a file another process
    // still holds is not truncated.
    if (!held_.tryHold() || !file_.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !file_.setPermissions(kOwnerOnlyFile)) {
      failArchive(QStringLiteral("Could not create the backup file."));
    }
    zip_.setUtf8Enabled(true);
    if (!zip_.open(QuaZip::mdCreate)) failArchive(QStringLiteral("Could not create the backup file."));
  }

  // The slash at the end is what marks the entry as a folder. It has no content and is stored
  // without compression.
  void addFolder(const QString& name) {
    QuaZipNewInfo info(name + QLatin1Char('/'));
    info.setPermissions(kOwnerOnlyFolder);
    close(open(info, 0));
  }

  // With the file's own time; whoever unpacks it gets it as the owner's alone.
  void addFile(const QString& name, const QString& path) {
    QuaZipNewInfo info(name, path);
    info.setPermissions(kOwnerOnlyFile);
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) failArchive(QStringLiteral("Could not read %1.").arg(QDir::toNativeSeparators(path)));
    QuaZipFile& entry = open(info, Z_DEFLATED);
    while (!source.atEnd()) {
      const QByteArray chunk = source.read(kChunkBytes);
      write(entry, chunk);
      // Counts bytes before compression, the same measure as the total that writeArchive sets.
      // Manifest, settings and CSV are in neither figure.
      if (progress_) progress_->bytesDone += chunk.size();
    }
    close(entry);
  }

  void addBytes(const QString& name, const QByteArray& bytes, const QDateTime& now) {
    QuaZipFile& entry = open(madeInfo(name, now), Z_DEFLATED);
    write(entry, bytes);
    close(entry);
  }

  // An entry written piece by piece: begin, write, end.
  void begin(const QString& name, const QDateTime& now) { streaming_ = &open(madeInfo(name, now), Z_DEFLATED); }
  // Valid between begin and end, while the entry opened by begin is still the current one.
  void write(const QByteArray& bytes) { write(*streaming_, bytes); }
  void end() { close(*streaming_); }

  void finish() {
    // Closing writes the archive's table of entries, so an error can still appear here; without
    // that table the file could not be opened as a ZIP.
    zip_.close();
    if (zip_.getZipError() != ZIP_OK || !file_.flush()) failArchive(QStringLiteral("Could not write the backup file."));
    file_.close();
  }

 private:
  static QuaZipNewInfo madeInfo(const QString& name, const QDateTime& now) {
    QuaZipNewInfo info(name);
    info.dateTime = now;
    info.setPermissions(kOwnerOnlyFile);
    return info;
  }

  // Replaces the previous entry object, and a ZIP takes one open entry at a time, so each entry
  // must be closed before the next is opened.
  QuaZipFile& open(const QuaZipNewInfo& info, int method) {
    entry_ = std::make_unique<QuaZipFile>(&zip_);
    if (!entry_->open(QIODevice::WriteOnly, info, nullptr, 0, method, kDeflateLevel)) {
      failArchive(QStringLiteral("Could not write the backup file."));
    }
    return *entry_;
  }
  static void write(QuaZipFile& entry, const QByteArray& bytes) {
    if (entry.write(bytes) != bytes.size()) failArchive(QStringLiteral("Could not write the backup file."));
  }
  static void close(QuaZipFile& entry) {
    entry.close();
    // The close itself returns nothing; the error code is the one sign that the entry's last bytes
    // did not get written.
    if (entry.getZipError() != ZIP_OK) failArchive(QStringLiteral("Could not write the backup file."));
  }

  // The order of these members matters: the archive is built on the file and the entry on the
  // archive, and they are destroyed in reverse, so none outlives what it writes to.
  QFile file_;
  HeldFile held_;
  QuaZip zip_;
  std::unique_ptr<QuaZipFile> entry_;
  // Points at the object entry_ owns, for an entry written in pieces.
  QuaZipFile* streaming_ = nullptr;
  // May be null, when nobody follows the progress.
  std::shared_ptr<BackupProgress> progress_;
};

// The sales CSV of the snapshot, a bill at a time, in pieces of about a megabyte.
class SalesCsvSink : public RowSink {
 public:
  explicit SalesCsvSink(ArchiveWriter& writer) : writer_(writer) {
    // The header goes into the buffer once, here, so two selects through the same sink give one
    // table with one header.
    buffer_ = CsvText::write({salesCsvHeaderRow()}).toUtf8();
  }
  void begin(const std::vector<QString>&) override {}
  void row(std::vector<SqlValue>& values) override {
    // The columns are read by position, so this must keep the order of the sales statement's
    // columns. The last one may be null and becomes an empty text.
    const SalesCsvBill bill{std::get<std::int64_t>(readAs(ColumnKind::integer, values[0])),
                            std::get<QDateTime>(readAs(ColumnKind::dateTime, values[1])),
                            std::get<double>(readAs(ColumnKind::real, values[2])),
                            std::get<double>(readAs(ColumnKind::real, values[3])),
                            std::get<double>(readAs(ColumnKind::real, values[4])),
                            std::get<QString>(readAs(ColumnKind::text, values[5])),
                            isNull(values[6]) ? QString() : std::get<QString>(readAs(ColumnKind::text, values[6]))};
    // The line break goes before each row, which separates it from the header or the row above and
    // adds none after the last.
    buffer_ += "\r\n";
    buffer_ += CsvText::write({salesCsvRow(bill, minutes_)}).toUtf8();
    if (buffer_.size() >= kChunkBytes) flush();
  }
  // Must be called once more after the last select and before the entry ends, or the rows still
  // below the megabyte would be lost.
  void flush() {
    writer_.write(buffer_);
    buffer_.clear();
  }

 private:
  ArchiveWriter& writer_;
  QByteArray buffer_;
  LocalMinuteText minutes_;
};

// The files of a carried folder, relative to it, and the folders on their way (a folder without a file is left out).
struct FolderTree {
  QStringList folders;
  QStringList files;
  qint64 bytes = 0;
};

// Starts from the files and derives the folders from them, which is how a folder without files
// drops out. Hidden files are included.
FolderTree treeOf(const QString& root) {
  FolderTree tree;
  std::set<QString> folders;
  QDirIterator files(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    const QString relative = QDir(root).relativeFilePath(path);
    tree.files.append(relative);
    tree.bytes += QFileInfo(path).size();
    // Walks up from the file: "a/b/c.png" adds "a/b" and "a", then stops at ".". The set keeps a
    // folder shared by many files once.
    for (QString folder = QFileInfo(relative).path(); folder != QStringLiteral("."); folder = QFileInfo(folder).path()) {
      folders.insert(folder);
    }
  }
  // The set is sorted, so a folder comes before those inside it, as "a" before "a/b".
  tree.folders = QStringList(folders.begin(), folders.end());
  tree.files.sort();
  return tree;
}

QString partialArchiveOf(const QString& target) { return target + QStringLiteral(".part"); }

void noteArchiveBeingWritten(const QString& workingFolder, const QString& partial) {
  QFile note(QDir(workingFolder).filePath(kArchiveNote));
  const QByteArray path = partial.toUtf8();
  // A cut path would lead the later clean-up nowhere, so a short write counts as a failure.
  if (!note.open(QIODevice::WriteOnly) || note.write(path) != path.size() || !note.flush()) {
    failArchive(QStringLiteral("Could not write %1.").arg(QDir::toNativeSeparators(note.fileName())));
  }
}

// The unfinished archive an abandoned working folder names, unless another process still writes it. Only an
// archive's name is taken: the folder is in the temporary folder, which is not the register's alone.
void removeNotedArchive(const QString& workingFolder) {
  QFile note(QDir(workingFolder).filePath(kArchiveNote));
  if (!note.open(QIODevice::ReadOnly)) return;
  const QString partial = QString::fromUtf8(note.read(4096));
  // A note that names something else, or a file already gone, is passed over without an error.
  if (!partial.endsWith(QStringLiteral(".zip.part"), Qt::CaseInsensitive) || !QFileInfo(partial).isFile()) return;
  HeldFile held(partial);
  // The hold fails while another process is still writing the archive, which then stays.
  if (held.tryHold()) QFile::remove(partial);
}

// Plain values, so that the background step works on the snapshot and on copied settings, not on
// the open database or the preferences. `documents` is the folder of the live database file.
struct ArchiveInputs {
  QString snapshot;
  QString documents;
  QByteArray settings;
  QStringList libraries;
};

// Lists the carried folders and counts the bills first, because the manifest, the first entry,
// states both. The rest follows into the partial file, which takes the target's name at the very
// end.
void writeArchive(const ArchiveInputs& inputs, const QString& target, const QDateTime& now,
                  const std::shared_ptr<BackupProgress>& progress) {
  QStringList present;
  std::vector<FolderTree> trees;
  qint64 total = QFileInfo(inputs.snapshot).size();
  for (const QString& carried : kCarriedFolders) {
    const QString folder = QDir(inputs.documents).filePath(carried);
    // A folder the register does not have is skipped. `present` and `trees` grow together, so the
    // same index means the same folder in both.
    if (!QFileInfo(folder).isDir()) continue;
    present.append(carried);
    trees.push_back(treeOf(folder));
    total += trees.back().bytes;
  }
  if (progress) {
    progress->bytesTotal = total;
    progress->step = BackupProgress::Step::archive;
  }
  Snapshot snapshot(inputs.snapshot, inputs.libraries);
  const ArchivedBillCounts counts{snapshot.count(QStringLiteral("bills")), snapshot.count(QStringLiteral("archived_bills"))};

  const QString partial = partialArchiveOf(target);
  const QString folder = QFileInfo(target).absolutePath();
  if (!makeMissingFoldersOwnerOnly(folder)) {
    failArchive(QStringLiteral("Could not create the folder %1.").arg(QDir::toNativeSeparators(folder)));
  }
  // The writer lives inside the try block, so it is destroyed and its file closed before the
  // handler removes the partial file; Windows would not delete it while open.
  try {
    ArchiveWriter zip(partial, progress);
    zip.addBytes(kManifest, manifestJson(now, counts, present), now);
    zip.addFolder(QStringLiteral("data"));
    zip.addFile(kArchivedDatabase, inputs.snapshot);
    zip.addBytes(kSettingsSnapshot, inputs.settings, now);
    zip.begin(kSalesCsv, now);
    SalesCsvSink csv(zip);
    snapshot.select(salesCsvStatement(QStringLiteral("bills")), csv);
    // Archived bills follow the live ones in the same entry, under the one header.
    snapshot.select(salesCsvStatement(QStringLiteral("archived_bills")), csv);
    csv.flush();
    zip.end();
    for (std::size_t i = 0; i < trees.size(); ++i) {
      const QString& carried = present[static_cast<qsizetype>(i)];
      zip.addFolder(carried);
      for (const QString& folder : trees[i].folders) zip.addFolder(carried + QLatin1Char('/') + folder);
      for (const QString& file : trees[i].files) {
        zip.addFile(carried + QLatin1Char('/') + file, QDir(QDir(inputs.documents).filePath(carried)).filePath(file));
      }
    }
    zip.finish();
    // Qt's rename does not replace an existing file, so one of the same name has to go first. By
    // now the new archive is complete.
    QFile::remove(target);
    if (!QFile::rename(partial, target)) failArchive(QStringLiteral("Could not save the backup file."));
  } catch (...) {
    QFile::remove(partial);
    throw;
  }
}

// Where an entry or a manifest path lands inside `folder`; empty when it would
// land outside it (an absolute path, a drive, or ".." climbing out).
QString insideFolder(const QString& folder, const QString& name) {
  QString relative = name;
  // Backslashes are turned first, so "..\x" meets the same test as "../x".
  relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // The test for a colon in second place also catches "C:x", which names a drive without being an
  // absolute path.
  if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(relative) ||
      (relative.size() > 1 && relative.at(1) == QLatin1Char(':'))) {
    return {};
  }
  const QString root = QDir::cleanPath(folder);
  const QString joined = QDir::cleanPath(root + QLatin1Char('/') + relative);
  // Compared with the slash, so a neighbour with a longer name is not taken for the folder: from
  // "/archive", "../archive2/x" resolves to "/archive2/x" and is turned down.
  if (!joined.startsWith(root + QLatin1Char('/'))) return {};
  return joined;
}

// An entry's name as a path inside the archive ("data/./x" and "data\x" are "data/x"); empty outside it.
QString archivePath(const QString& name) {
  // A made-up root, used for its text alone: "data/./x" becomes "/archive/data/x", and cutting the
  // root and its slash leaves "data/x".
  static const QString root = QStringLiteral("/archive");
  const QString inside = insideFolder(root, name);
  return inside.isEmpty() ? QString() : inside.mid(root.size() + 1);
}

QString outsideEntryMessage(const QString& name) {
  return QStringLiteral("Invalid backup: the entry \"%1\" points outside the backup").arg(name);
}

// What is needed rounded up, what is free rounded down: the sentence never reads as if it would fit.
QString megabytesUp(qint64 bytes) { return QString::number((bytes + (1 << 20) - 1) >> 20); }
// With 1,572,864 bytes (1.5 MB) on both sides, the need reads 2 MB and the free space 1 MB.
QString megabytesDown(qint64 bytes) { return QString::number(bytes >> 20); }

// The stored name is needed to find the entry in the ZIP again, the path to compare and place it.
// Both sizes are what the archive declares.
struct ArchiveEntry {
  QString name;   // as stored
  QString path;   // as a path inside the archive
  qint64 packed = 0;
  qint64 size = 0;
};

// One file of the archive to put in place: where it goes, and whether it is a picture.
struct Unpacked {
  ArchiveEntry entry;
  QString target;
  bool picture = false;
};

// What the restore will do, settled while the register is still untouched. Empty `settings` means
// the archive has no settings entry, and no settings are staged then.
struct RestorePlan {
  Unpacked database;
  QStringList folders;          // carried folders the archive has, replaced whole
  std::vector<Unpacked> pictures;
  std::optional<QByteArray> settings;
};

// Inflates one entry into `target`, no further than its declared size and, for a picture, than the inflation a
// picture can have; checked as the bytes come, since the sizes an archive declares may lie.
void inflate(QuaZip& zip, const Unpacked& unpacked) {
  if (!zip.setCurrentFile(unpacked.entry.name)) refuseArchive(kDamaged);
  QuaZipFile entry(&zip);
  if (!entry.open(QIODevice::ReadOnly)) refuseArchive(kDamaged);
  makeFolder(QFileInfo(unpacked.target).absolutePath());
  QFile out(unpacked.target);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    failArchive(QStringLiteral("Could not write %1.").arg(QDir::toNativeSeparators(unpacked.target)));
  }
  // A picture packed to 20,000 bytes may grow to 2,000,000. Taking at least 1 leaves an entry that
  // declares no packed bytes a limit of 100 bytes.
  const qint64 mostPicture = kMostPictureInflation * std::max<qint64>(unpacked.entry.packed, 1);
  qint64 written = 0;
  while (!entry.atEnd()) {
    const QByteArray chunk = entry.read(kChunkBytes);
    // A read error ends the loop, since the end might not be reached otherwise; the check after
    // the close then refuses the archive.
    if (chunk.isEmpty() && entry.getZipError() != UNZ_OK) break;
    written += chunk.size();
    if (unpacked.picture && written > mostPicture) {
      refuseArchive(QStringLiteral("Invalid backup: the picture \"%1\" unpacks to more than %2 times its size")
                        .arg(unpacked.entry.name)
                        .arg(kMostPictureInflation));
    }
    // Tested before the chunk is written, so bytes beyond the declared size do not reach the disk.
    // The free-space check relies on this.
    if (written > unpacked.entry.size) refuseArchive(kDamaged);
    if (out.write(chunk) != chunk.size()) {
      failArchive(QStringLiteral("Could not write %1.").arg(QDir::toNativeSeparators(unpacked.target)));
    }
  }
  entry.close();
  // A wrong checksum shows only at the close.
  if (entry.getZipError() != UNZ_OK || written != unpacked.entry.size) refuseArchive(kDamaged);
  if (!out.flush()) failArchive(QStringLiteral("Could not write %1.").arg(QDir::toNativeSeparators(unpacked.target)));
}

QByteArray readSmallEntry(QuaZip& zip, const ArchiveEntry& entry, qint64 most) {
  // The declared size is tested first, to refuse without unpacking. The loop below counts the real
  // bytes too and stops within one chunk of the limit.
  if (entry.size > most) refuseArchive(QStringLiteral("Invalid backup: \"%1\" is too large").arg(entry.name));
  if (!zip.setCurrentFile(entry.name)) refuseArchive(kDamaged);
  QuaZipFile file(&zip);
  if (!file.open(QIODevice::ReadOnly)) refuseArchive(kDamaged);
  QByteArray bytes;
  while (!file.atEnd() && bytes.size() <= most) {
    const QByteArray chunk = file.read(kChunkBytes);
    if (chunk.isEmpty()) break;
    bytes += chunk;
  }
  file.close();
  if (bytes.size() > most) refuseArchive(QStringLiteral("Invalid backup: \"%1\" is too large").arg(entry.name));
  if (file.getZipError() != UNZ_OK) refuseArchive(kDamaged);
  return bytes;
}

// Gives the first entry at the path, or null. Resolving a path drops the slash at its end, so a
// folder can be told by the stored name alone.
const ArchiveEntry* entryAt(const std::vector<ArchiveEntry>& entries, const QString& path) {
  for (const ArchiveEntry& entry : entries) {
    if (entry.path == path && !entry.name.endsWith(QLatin1Char('/'))) return &entry;
  }
  return nullptr;
}

const ArchiveEntry& databaseOfManifest(QuaZip& zip, const std::vector<ArchiveEntry>& entries, const ArchiveEntry& manifestEntry) {
  // Parsing without exceptions turns broken JSON into a value that is no object, so it meets the
  // same refusal as a list or a number.
  const ArchiveJson manifest = ArchiveJson::parse(readSmallEntry(zip, manifestEntry, kMostManifestBytes).toStdString(), nullptr, false);
  if (!manifest.is_object()) refuseArchive(QStringLiteral("Invalid backup: the manifest is not a JSON object"));
  // A missing or null member gives the fallback, and a value that is no text gives its JSON: a
  // format of 2 is refused as "2" and not taken for missing.
  const auto text = [&manifest](const char* member, const QString& fallback) {
    const auto found = manifest.find(member);
    if (found == manifest.end() || found->is_null()) return fallback;
    return found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString::fromStdString(found->dump());
  };
  const QString format = text("format", QString());
  // A manifest without a format is accepted; another format is refused before its database is
  // looked for.
  if (!format.isEmpty() && format != kArchiveFormat) refuseArchive(QStringLiteral("Unsupported backup format: ") + format);
  const QString named = text("database", kArchivedDatabase);
  const QString path = archivePath(named);
  if (path.isEmpty()) refuseArchive(outsideEntryMessage(named));
  // The result refers into `entries`, so that list must outlive its use.
  const ArchiveEntry* database = entryAt(entries, path);
  if (!database) refuseArchive(QStringLiteral("Invalid backup: database file missing"));
  return *database;
}

// For a ZIP without a manifest: the archive's usual place first, then the bare database name at
// the top, then the first path ending in ".sqlite" in the archive's own order.
const ArchiveEntry& databaseWithoutManifest(const std::vector<ArchiveEntry>& entries) {
  for (const QString& candidate : {kArchivedDatabase, QString::fromLatin1(kDatabaseFileName)}) {
    if (const ArchiveEntry* found = entryAt(entries, candidate)) return *found;
  }
  for (const ArchiveEntry& entry : entries) {
    if (entry.path.endsWith(QStringLiteral(".sqlite"))) return entry;
  }
  refuseArchive(QStringLiteral("Invalid backup: no database (.sqlite) found in ZIP"));
}

bool isPicture(const QString& path) { return kPictureSuffixes.contains(QFileInfo(path).suffix().toLower()); }

// Reads the archive's table of entries and what the restore takes of it, before anything is written.
RestorePlan planRestore(QuaZip& zip, const RegisterRestore& restore) {
  std::vector<ArchiveEntry> entries;
  for (const QuaZipFileInfo64& info : zip.getFileInfoList64()) {
    const QString path = archivePath(info.name);
    // One entry that points outside refuses the whole archive, even if the restore would not have
    // taken that entry.
    if (path.isEmpty()) refuseArchive(outsideEntryMessage(info.name));
    entries.push_back({info.name, path, static_cast<qint64>(info.compressedSize), static_cast<qint64>(info.uncompressedSize)});
  }
  // A table of entries that cannot be read shows in the error code, so it is asked after the loop.
  if (zip.getZipError() != UNZ_OK) refuseArchive(kNotAnArchive);

  RestorePlan plan;
  const ArchiveEntry* manifest = entryAt(entries, kManifest);
  const ArchiveEntry& database = manifest ? databaseOfManifest(zip, entries, *manifest) : databaseWithoutManifest(entries);
  plan.database = {database, restore.stagedDatabase(), false};
  if (const ArchiveEntry* settings = entryAt(entries, kSettingsSnapshot)) {
    plan.settings = readSmallEntry(zip, *settings, kMostSettingsBytes);
  }
  for (const QString& carried : kCarriedFolders) {
    const QString prefix = carried + QLatin1Char('/');
    bool present = false;
    for (const ArchiveEntry& entry : entries) {
      if (!entry.path.startsWith(prefix) && entry.path != carried) continue;
      // Set before the filter below: a carried folder in the archive without a picture still
      // counts as present, and an empty one is staged for it.
      present = true;
      // Folder entries, the database itself and files of other kinds are left out, so nothing but
      // pictures is unpacked into a carried folder.
      if (entry.name.endsWith(QLatin1Char('/')) || &entry == &database || !isPicture(entry.path)) continue;
      // The staged folder stands for the prefix, so "item_images/a/b.png" lands there as
      // "a/b.png".
      plan.pictures.push_back({entry, QDir(restore.stagedFolder(carried)).filePath(entry.path.mid(prefix.size())), true});
    }
    if (present) plan.folders.append(carried);
  }
  return plan;
}

// From the declared sizes, which the unpacking holds each entry to.
void checkFreeSpace(const RestorePlan& plan, const QString& documents,
                    const std::function<qint64(const QString&)>& freeDiskSpace) {
  qint64 needed = plan.database.entry.size;
  for (const Unpacked& picture : plan.pictures) needed += picture.entry.size;
  const qint64 free = freeDiskSpace ? freeDiskSpace(documents) : QStorageInfo(documents).bytesAvailable();
  // A negative figure means the free space is unknown, which Qt reports as -1; the restore then
  // goes ahead without this check.
  if (free >= 0 && needed > free) {
    refuseArchive(QStringLiteral("This backup needs %1 MB of free disk space to restore; the disk has %2 MB free.")
                      .arg(megabytesUp(needed), megabytesDown(free)));
  }
}

// The reverse of preferenceValueJson. The JSON writes a double of 5 as 5.0, so it comes back as a
// double and not as an integer. Null and objects have no preference type and are skipped.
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

std::vector<std::pair<QString, Preferences::Value>> readSnapshot(const QByteArray& bytes) {
  std::vector<std::pair<QString, Preferences::Value>> values;
  const ArchiveJson members = ArchiveJson::parse(bytes.toStdString(), nullptr, false);
  // Settings that are not a JSON object give an empty list and do not refuse the restore; the
  // database is still taken.
  if (!members.is_object()) return values;
  for (const auto& [key, value] : members.items()) {
    const QString name = QString::fromStdString(key);
    // Filtered again on the way in, since an archive can hold keys that settingsSnapshot would
    // have left out.
    if (!LocalBackupArchive::carriesPreference(name)) continue;
    if (auto stored = snapshotValue(value)) values.emplace_back(name, std::move(*stored));
  }
  return values;
}

// The parts of the archive staged beside the register's own; a refusal throws before anything of it is touched.
void unpackArchive(const QString& archive, const RegisterRestore& restore, const RestorePlan& plan) {
  // Opened afresh, because planning and unpacking run as separate background steps and the plan
  // carries names and paths, not an open archive.
  QuaZip zip(archive);
  if (!zip.open(QuaZip::mdUnzip)) refuseArchive(kNotAnArchive);
  inflate(zip, plan.database);
  // Made even when no picture follows, so that a folder the archive holds without pictures has an
  // empty one staged for it.
  for (const QString& folder : plan.folders) makeFolder(restore.stagedFolder(folder));
  for (const Unpacked& picture : plan.pictures) inflate(zip, picture);
}

}  // namespace

// The name must keep this start and ".zip": removeLeftovers searches for the same prefix followed
// by "*.zip.part".
QString LocalBackupArchive::archiveName(const QDateTime& now) {
  return QStringLiteral("morvado_backup_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".zip");
}

// Works on the lower-cased key, so the names in the register's own list have to be in lower case.
// The secret words count anywhere in the key, while "_key" and "_base_url" count at its end:
// "smtp_password_v1" and "sort_key" stay here, "key_repeat" is carried.
bool LocalBackupArchive::carriesPreference(const QString& key) {
  const QString lower = key.toLower();
  if (kRegisterOwnPreferences.contains(lower) || lower.endsWith(QStringLiteral("_base_url"))) return false;
  for (const char* secret : {"token", "secret", "password", "api_key", "account_key", "signing_key", "pin_hash"}) {
    if (lower.contains(QLatin1String(secret))) return false;
  }
  return !lower.endsWith(QStringLiteral("_key"));
}

void LocalBackupArchive::removeLeftovers(const AppPaths& paths) {
  const QString& tempDir = paths.tempDir;
  // Each abandoned backup folder is handed to removeNotedArchive, since the note inside it is the
  // way to an unfinished archive saved in another folder.
  WorkingFolder::removeAbandoned(tempDir, kBackupFolderPrefix, removeNotedArchive);
  WorkingFolder::removeAbandoned(tempDir, QStringLiteral("morvado_upload_"));
  // Working folders of restores before they were staged beside the register.
  WorkingFolder::removeAbandoned(tempDir, QStringLiteral("morvado_restore_"));
  for (const QString& folder : {paths.downloadsDir, paths.documentsDir}) {
    // Also finds partial archives by name in the two usual folders, for those no note leads to.
    if (!folder.isEmpty()) removeAbandonedFiles(folder, kBackupFolderPrefix + QStringLiteral("*.zip.part"));
  }
}

// Makes the working folder and its note, takes the snapshot, then packs it in the background. The
// folder is given up whether or not that worked.
Task<void> LocalBackupArchive::buildZipFile(QString target, QDateTime now, std::shared_ptr<BackupProgress> progress) const {
  const QString databaseFile = place_.databaseFile;
  const QString tempDir = place_.tempDir;
  std::shared_ptr<WorkingFolder> folder = co_await runInBackground([databaseFile, tempDir, now, target] {
    if (!QFileInfo(databaseFile).isFile()) failArchive(QStringLiteral("Database not found"));
    auto working = std::make_shared<WorkingFolder>(tempDir, kBackupFolderPrefix, now.toMSecsSinceEpoch());
    // The note is written before the archive exists, so a kill at a later moment leaves a trace of
    // where the partial file lies.
    noteArchiveBeingWritten(working->path(), partialArchiveOf(target));
    return working;
  });
  std::exception_ptr failure;
  try {
    const QString snapshot = QDir(folder->path()).filePath(QString::fromLatin1(kDatabaseFileName));
    co_await backupDatabase(place_.database, snapshot);
    // Without preferences the entry is still written, as an empty object.
    QByteArray settings = QByteArrayLiteral("{}");
    if (place_.preferences) {
      co_await place_.preferences->load();
      // Turned into bytes here, so the background step does not touch the preferences while the
      // register goes on using them.
      settings = settingsSnapshot(*place_.preferences);
    }
    const ArchiveInputs inputs{snapshot, QFileInfo(databaseFile).absolutePath(), settings, place_.sqliteLibraries};
    co_await runInBackground([inputs, target, now, progress] { writeArchive(inputs, target, now, progress); });
  } catch (...) {
    failure = std::current_exception();
  }
  co_await runInBackground([folder = std::move(folder)]() mutable { folder.reset(); });
  // Set after a failure too: "done" means the work has ended, and the exception below tells how.
  if (progress) progress->step = BackupProgress::Step::done;
  if (failure) std::rethrow_exception(failure);
}

// The steps run from harmless to final: plan and measure, begin, unpack, check the database, stage
// the settings, commit. The live database is handed over at the commit, the last step.
Task<void> LocalBackupArchive::restoreFromZipFile(QString archive, QDateTime now) const {
  auto restore = std::make_shared<RegisterRestore>(
      RegisterRestore::Register{place_.databaseFile, place_.preferences, place_.sqliteLibraries}, now);
  const QString documents = QFileInfo(place_.databaseFile).absolutePath();
  std::exception_ptr failure;
  try {
    const RestorePlan plan = co_await runInBackground([archive, restore, documents, freeDiskSpace = place_.freeDiskSpace] {
      QuaZip zip(archive);
      if (!zip.open(QuaZip::mdUnzip)) refuseArchive(kNotAnArchive);
      // Reads the table of entries, the manifest and the settings and writes nothing, so an
      // archive refused here leaves no staged files behind.
      RestorePlan planned = planRestore(zip, *restore);
      checkFreeSpace(planned, documents, freeDiskSpace);
      return planned;
    });
    // Tells the restore which folders and whether settings will be staged, so it has to come
    // before the unpacking.
    co_await restore->begin(plan.folders, plan.settings.has_value());
    co_await runInBackground([archive, restore, plan] { unpackArchive(archive, *restore, plan); });
    co_await restore->checkStagedDatabase();
    // Staged after the database has passed its check; an archive without settings skips this step.
    if (plan.settings) co_await restore->stageSettings(readSnapshot(*plan.settings));
    co_await restore->commit(place_.database);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Outside the catch block, where awaiting is allowed; the first failure is passed on once the
    // staged parts are given up.
    co_await restore->abandon();
    std::rethrow_exception(failure);
  }
}

}  // namespace morvado
