/*
 * Gives the backup tests a real database file, documents and preferences inside a temporary app
 * folder. live() opens the database on demand, and the bill helpers and archive() go through it,
 * so after reopen() the next use reads the file as it then stands. Crafted ZIP files are made with
 * the app's own encoder, but entries are read back with the external unzip program, which must be
 * installed where the tests run.
 */
#include "backup/backup_archive_fixture.h"

#include "core/utils/run_task.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace morvado::testing {

namespace {

// Inserts one bill per statement in the order given, so billTotals(), which sorts by id, can be
// compared with the same list.
void insertBills(const AppDatabase& database, const std::vector<double>& totals) {
  for (double total : totals) {
    runTaskToCompletion(database.customStatement(
        QStringLiteral("INSERT INTO bills (total_amount, payment_mode) VALUES (?, 'cash')"), {toSqlValue(total)}));
  }
}

// Waits up to 60 seconds and returns only standard output. The exit code is not looked at, so a
// missing entry shows up as empty bytes.
QByteArray unzipOutput(const QStringList& arguments) {
  QProcess unzip;
  unzip.start(QStringLiteral("unzip"), arguments);
  unzip.waitForFinished(60000);
  return unzip.readAllStandardOutput();
}

}  // namespace

// The preferences path comes from the folder member, so folder must stay declared before
// preferences in the class.
BackupArchiveTest::BackupArchiveTest()
    : preferences(std::make_shared<Preferences>(folder.preferencesFile())) {
  runTaskToCompletion(preferences->load());
}

// The body runs before the members are destroyed, so the database is closed while its folder still
// exists.
BackupArchiveTest::~BackupArchiveTest() {
  if (live_ && !live_->isClosed()) runTaskToCompletion(live_->close());
}

QString BackupArchiveTest::databaseFile() const {
  return QDir(documents()).filePath(QString::fromLatin1(kDatabaseFileName));
}

// A closed database is replaced by a new one on the same file, so ask again after a restore
// instead of holding on to an earlier pointer.
std::shared_ptr<AppDatabase> BackupArchiveTest::live() {
  if (!live_ || live_->isClosed()) live_ = std::make_shared<AppDatabase>(LazyConnection::forFile(databaseFile()));
  return live_;
}

// Only closes and lets go. The next live() does the opening, so a test can change the file in
// between.
void BackupArchiveTest::reopen() {
  if (live_ && !live_->isClosed()) runTaskToCompletion(live_->close());
  live_.reset();
}

LocalBackupArchive BackupArchiveTest::archive() {
  return LocalBackupArchive({.database = live(),
                             .databaseFile = databaseFile(),
                             .preferences = preferences,
                             .tempDir = folder.paths().tempDir});
}

void BackupArchiveTest::addBills(const std::vector<double>& totals) { insertBills(*live(), totals); }

std::vector<double> BackupArchiveTest::billTotals() {
  const std::vector<QueryRow> rows =
      runTaskToCompletion(live()->customSelect(QStringLiteral("SELECT total_amount FROM bills ORDER BY id")).get());
  std::vector<double> totals;
  for (const QueryRow& row : rows) totals.push_back(row.read<double>(QStringLiteral("total_amount")));
  return totals;
}

QByteArray BackupArchiveTest::databaseWithBills(const std::vector<double>& totals) const {
  QTemporaryDir other;
  const QString file = QDir(other.path()).filePath(QStringLiteral("other.sqlite"));
  const auto database = std::make_shared<AppDatabase>(LazyConnection::forFile(file));
  insertBills(*database, totals);
  // Closed before the bytes are read, so no connection is still using the file. The temporary
  // folder goes away on return, which is why bytes are handed back and not a path.
  runTaskToCompletion(database->close());
  QFile read(file);
  read.open(QIODevice::ReadOnly);
  return read.readAll();
}

QString BackupArchiveTest::writeZip(const QString& name, const std::vector<ZipFile>& entries) const {
  const QString path = QDir(folder.path()).filePath(name);
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  // The fixed time keeps the archive from depending on when the test runs.
  file.write(encodeZip(entries, QDateTime(QDate(2026, 3, 14), QTime(9, 0))));
  return path;
}

void BackupArchiveTest::writeFile(const QString& relativeToDocuments, const QByteArray& bytes) const {
  const QString path = QDir(documents()).filePath(relativeToDocuments);
  // Makes the parent folders first, since opening a file does not: "a/b.png" needs the folder "a".
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
}

QStringList BackupArchiveTest::filesUnder(const QString& relativeToDocuments) const {
  const QString root = QDir(documents()).filePath(relativeToDocuments);
  QStringList files;
  QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(root).relativeFilePath(it.next());
  // QDirIterator promises no order, so sorting keeps comparisons stable.
  files.sort();
  return files;
}

QStringList zipEntryNames(const QString& zip) {
  // -Z1 prints one name per line. The output "a\nb\n" ends with a line break, and skipping empty
  // parts leaves just "a" and "b".
  QStringList names = QString::fromUtf8(unzipOutput({QStringLiteral("-Z1"), zip})).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  names.sort();
  return names;
}

// -p writes the entry's bytes without any messages around them. unzip reads the name as a pattern,
// so characters such as * and [ act as wildcards.
QByteArray zipEntry(const QString& zip, const QString& name) { return unzipOutput({QStringLiteral("-p"), zip, name}); }

}  // namespace morvado::testing
