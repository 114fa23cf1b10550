// What an items import holds in memory against the size of its file: a 200 MB
// CSV and an XLSX of 1,048,576 rows (a spreadsheet's limit), made here, each
// imported in a process of its own as the import screen does it (the whole file
// read, the grid, the plan, then the plan applied to an empty register file).
// Each line gives the file's size, what the import made of it and the
// process's peak resident memory, above the same process's peak before it read
// anything (Qt and the database opened).
//
//   build/bench/items_import_memory_bench                                # both files
//   build/bench/items_import_memory_bench --csv-mb=20 --xlsx-rows=100000  # smaller ones
//   build/bench/items_import_memory_bench --import <file>                # one import in this process
#include "core/database/app_database.h"
#include "core/database/database_connection.h"
#include "core/utils/run_task.h"
#include "features/inventory/data/item_bulk_io.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

using namespace morvado;

constexpr int kCategories = 20;

// The peak resident size of this process so far, in MiB: VmHWM, which an exec starts afresh (getrusage's
// maximum would still hold the parent's from before the exec).
double peakMiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
  }
  return 0;
}

QString rowText(qint64 index) {
  return QStringLiteral("Item %1,SKU-%2,Category %3,%4.50,%5,%6\r\n")
      .arg(index)
      .arg(index, 8, 10, QChar(u'0'))
      .arg(index % kCategories)
      .arg(10 + index % 500)
      .arg(1 + index % 90)
      .arg(index % 2 == 0 ? 5 : 18);
}

void writeCsv(const QString& path, qint64 bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the CSV");
  file.write("Name,Code,Category,RetailPrice,Stock,Tax%\r\n");
  QByteArray chunk;
  for (qint64 index = 0; file.size() + chunk.size() < bytes; ++index) {
    chunk += rowText(index).toUtf8();
    if (chunk.size() > (1 << 20)) {
      file.write(chunk);
      chunk.clear();
    }
  }
  file.write(chunk);
}

void writeXlsx(const QString& path, qint64 rowCount) {
  std::vector<SheetRow> rows{{QStringLiteral("Name"), QStringLiteral("Code"), QStringLiteral("Category"),
                              QStringLiteral("RetailPrice"), QStringLiteral("Stock"), QStringLiteral("Tax%")}};
  rows.reserve(static_cast<std::size_t>(rowCount));
  for (qint64 index = 0; static_cast<qint64>(rows.size()) < rowCount; ++index) {
    rows.push_back({QStringLiteral("Item %1").arg(index), QStringLiteral("SKU-%1").arg(index, 8, 10, QChar(u'0')),
                    QStringLiteral("Category %1").arg(index % kCategories), 10.5 + static_cast<double>(index % 500),
                    static_cast<double>(1 + index % 90), index % 2 == 0 ? 5.0 : 18.0});
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(ItemBulkIO::rowsToXlsx(rows)) < 0) {
    throw std::runtime_error("cannot write the XLSX");
  }
}

Task<QString> importFile(std::shared_ptr<AppDatabase> db, QString path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) co_return QStringLiteral("unreadable");
  QByteArray bytes = file.readAll();
  file.close();
  try {
    SheetGrid grid = co_await ItemBulkIO::readGrid(std::move(bytes), path.endsWith(QStringLiteral(".xlsx")));
    ItemImportPlan plan = co_await ItemBulkIO::plan(*db, std::move(grid));
    const int planned = static_cast<int>(plan.rows.size());
    const ItemImportResult done = co_await ItemBulkIO::apply(*db, std::move(plan), {});
    co_return QStringLiteral("%1 rows planned, %2 items made").arg(planned).arg(done.created);
  } catch (const std::exception& error) {
    co_return QStringLiteral("refused: ") + QString::fromUtf8(error.what());
  }
}

Task<void> openNow(std::shared_ptr<AppDatabase> db) {
  Task<std::vector<QueryRow>> opening = db->customSelect(QStringLiteral("SELECT 1")).get();
  co_await std::move(opening);
}

// One import in this process: prints "<outcome>|<peak before MiB>|<peak MiB>".
int importHere(const QString& path) {
  QTemporaryDir folder;
  auto db = std::make_shared<AppDatabase>(LazyConnection::forFile(folder.filePath(QStringLiteral("import.sqlite"))));
  runTaskToCompletion(openNow(db));
  const double before = peakMiB();
  const QString outcome = runTaskToCompletion(importFile(db, path));
  runTaskToCompletion(db->close());
  QThreadPool::globalInstance()->waitForDone();
  std::printf("%s|%.0f|%.0f\n", outcome.toUtf8().constData(), before, peakMiB());
  return 0;
}

void measure(const QString& self, const QString& path) {
  QProcess child;
  child.start(self, {QStringLiteral("--import"), path});
  child.waitForFinished(-1);
  const QStringList parts = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(u'|');
  const double fileMiB = static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0);
  if (parts.size() != 3) {
    std::cout << QFileInfo(path).fileName().toStdString() << ": the import did not finish\n"
              << child.readAllStandardError().toStdString();
    return;
  }
  const double before = parts[1].toDouble();
  const double peak = parts[2].toDouble();
  std::printf("%-12s %8.1f MiB  peak %7.0f MiB (%5.0f before reading, %.1f x the file above it)  %s\n",
              QFileInfo(path).fileName().toUtf8().constData(), fileMiB, peak, before, (peak - before) / fileMiB,
              parts[0].toUtf8().constData());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  qint64 csvMiB = 200;
  qint64 xlsxRows = 1'048'576;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--import") == 0 && i + 1 < argc) return importHere(QString::fromLocal8Bit(argv[i + 1]));
    if (std::strncmp(argv[i], "--csv-mb=", 9) == 0) csvMiB = std::stoll(argv[i] + 9);
    if (std::strncmp(argv[i], "--xlsx-rows=", 12) == 0) xlsxRows = std::stoll(argv[i] + 12);
  }
  QTemporaryDir files;
  const QString csv = files.filePath(QStringLiteral("items.csv"));
  const QString xlsx = files.filePath(QStringLiteral("items.xlsx"));
  writeCsv(csv, csvMiB * 1024 * 1024);
  writeXlsx(xlsx, xlsxRows);
  const QString self = QCoreApplication::applicationFilePath();
  measure(self, csv);
  measure(self, xlsx);
  return 0;
}
