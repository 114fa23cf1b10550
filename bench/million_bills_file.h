// The register of 1,000,000 bills the benchmarks read (two years, the older half archived, two lines a bill on
// average), written straight through the C API into the register's schema. Built once into a cache file
// (REPORTS_BENCH_DB names it, default in the temporary folder) and built again when the schema moves on.
//
//   const QString file = millionbills::readyFile();
#pragma once

#include "core/database/app_database.h"
#include "domain/gst_identification_number.h"
#include "domain/money.h"

#include "raw_sqlite_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iostream>

namespace morvado::millionbills {

// Fills a SQLite file with a fixed set of bills, computing every row from its index, so a rebuild
// under the same schema inserts the same rows. readyFile is the entry point: it takes the path
// from fileName, asks fileHoldsTheBills about version and row count, and calls buildFile only when
// that answers no. buildFile commits the schema and items first, then the bills in batches, and
// gathers planner statistics last.
constexpr int kBills = 1'000'000;
// Must divide kBills evenly: the batch loop doesn't clip its last batch, and extra rows would make
// fileHoldsTheBills reject the file on every run.
constexpr int kBillsPerTransaction = 10'000;
constexpr int kItems = 300;
constexpr std::int64_t kSecondsApart = 63;  // 1,000,000 bills over two years
// 1 April 2023, midnight in India.
constexpr std::int64_t kFirstBill = 1680287400;
constexpr std::int64_t kIndiaOffset = 19800;

// Chosen by item id modulo 5 for both the items row and the bill lines, so the two agree.
inline constexpr double kRates[] = {0, 5, 12, 18, 28};
const char* const kUnits[] = {"NOS", "KGS", "LTR"};
const char* const kModes[] = {"Cash", "UPI", "Card"};
const char* const kBuyers[] = {"29AAGCB7383J1Z", "33AAACR5055K1Z", "27AAPFU0939F1Z"};

// A GSTIN with its check character.
inline QString gstinOf(const char* firstFourteen) {
  const QString head = QString::fromLatin1(firstFourteen);
  return head + gstinCheckCharacter(head);
}

inline QString fileName() {
  const QByteArray given = qgetenv("REPORTS_BENCH_DB");
  if (!given.isEmpty()) return QString::fromLocal8Bit(given);
  return QDir::temp().filePath(QStringLiteral("morvado_reports_bench.sqlite"));
}

// Depends on the id alone, so bill lines repeat the catalogue's price without a lookup. Item 14:
// 518 % 490 = 28, plus 10 and 2 * 0.25, gives 38.50.
inline double itemPrice(int item) { return 10.0 + (item * 37) % 490 + (item % 4) * 0.25; }

// The register's schema, then the bills written straight through the C API: the older half into the archive.
inline void buildFile(const QString& file) {
  QFile::remove(file);
  RawSqliteFile raw(file);
  // Set before BEGIN, since SQLite can't switch to or from WAL inside a transaction.
  raw.execute("PRAGMA journal_mode = WAL");
  const DatabaseSchema schema = AppDatabase::schema();
  raw.execute("BEGIN");
  for (const QString& statement : schema.createStatements) raw.execute(statement.toUtf8());
  for (const QString& statement : schema.lookupIndexStatements) raw.execute(statement.toUtf8());
  raw.execute(QByteArray("PRAGMA user_version = ") + QByteArray::number(schema.version));
  sqlite3_stmt* item = raw.prepare(
      "INSERT INTO items (id, name, category_id, price, tax_percent, hsn_code, sell_unit, cost_price) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  for (int i = 1; i <= kItems; ++i) {
    raw.api().bindInt64(item, 1, i);
    raw.bindText(item, 2, QStringLiteral("Item %1").arg(i));
    raw.api().bindInt64(item, 3, 1 + i % 10);
    raw.api().bindDouble(item, 4, itemPrice(i));
    raw.api().bindDouble(item, 5, kRates[i % 5]);
    raw.bindText(item, 6, QStringLiteral("%1").arg(1000 + i % 40));
    raw.bindText(item, 7, QString::fromLatin1(kUnits[i % 3]));
    raw.api().bindDouble(item, 8, itemPrice(i) * 0.7);
    raw.stepAndReset(item);
  }
  raw.execute("COMMIT");

  const char* billColumns =
      " (id, bill_date_time, total_amount, tax_amount, payment_mode, bill_number, status, customer_gstin, "
      "place_of_supply, invoice_no) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
  const char* lineColumns =
      " (bill_id, item_id, item_name, item_price, tax_percent, quantity, total, hsn_code, cost_price) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
  // Index 0 is the live table and 1 the archive, matching `archived` below. Preparing needs the
  // tables to exist already.
  sqlite3_stmt* bill[2] = {raw.prepare((QByteArray("INSERT INTO bills") + billColumns).constData()),
                           raw.prepare((QByteArray("INSERT INTO archived_bills") + billColumns).constData())};
  sqlite3_stmt* line[2] = {raw.prepare((QByteArray("INSERT INTO bill_items") + lineColumns).constData()),
                           raw.prepare((QByteArray("INSERT INTO archived_bill_items") + lineColumns).constData())};
  const SqliteApi& api = raw.api();
  const QString buyers[] = {gstinOf(kBuyers[0]), gstinOf(kBuyers[1]), gstinOf(kBuyers[2])};
  for (int first = 0; first < kBills; first += kBillsPerTransaction) {
    raw.execute("BEGIN");
    for (int i = first; i < first + kBillsPerTransaction; ++i) {
      const int archived = i < kBills / 2 ? 1 : 0;
      const std::int64_t id = i + 1;
      std::int64_t totalPaise = 0;
      std::int64_t taxPaise = 0;
      for (int l = 0; l < 1 + i % 3; ++l) {
        // For i = 100, l = 1: 713 % 300 + 1 = item 114. The lines of one bill are 13 apart, so no
        // item repeats within it.
        const int itemId = 1 + (i * 7 + l * 13) % kItems;
        // Remainder 1 is the KGS unit, which gets 0.5 to 2.0 in quarter steps; the other units get
        // whole quantities from 1 to 3.
        const double quantity = itemId % 3 == 1 ? 0.5 + (i % 7) * 0.25 : 1 + (i + l) % 3;
        const std::int64_t paise = Money::fromRupees(itemPrice(itemId) * quantity).paise();
        const double rate = kRates[itemId % 5];
        totalPaise += paise;
        // The price includes tax, so the net part is divided out and its fraction dropped: 92550
        // paise at 28% leaves 72304 net and 20246 tax.
        taxPaise += paise - static_cast<std::int64_t>(paise / (1 + rate / 100));
        sqlite3_stmt* insert = line[archived];
        api.bindInt64(insert, 1, id);
        api.bindInt64(insert, 2, itemId);
        raw.bindText(insert, 3, QStringLiteral("Item %1").arg(itemId));
        api.bindDouble(insert, 4, itemPrice(itemId));
        api.bindDouble(insert, 5, rate);
        api.bindDouble(insert, 6, quantity);
        api.bindDouble(insert, 7, Money::fromPaise(paise).rupees());
        raw.bindText(insert, 8, QStringLiteral("%1").arg(1000 + itemId % 40));
        api.bindDouble(insert, 9, itemPrice(itemId) * 0.7);
        raw.stepAndReset(insert);
      }
      // Only the bill's total shrinks, so the lines of such a bill add up to more than it. Integer
      // division drops part paise: 12345 becomes 11727.
      if (i % 5 == 0) totalPaise = totalPaise * 95 / 100;  // a bill discount
      sqlite3_stmt* insert = bill[archived];
      api.bindInt64(insert, 1, id);
      api.bindInt64(insert, 2, kFirstBill + i * kSecondsApart);
      api.bindDouble(insert, 3, Money::fromPaise(totalPaise).rupees());
      api.bindDouble(insert, 4, Money::fromPaise(taxPaise).rupees());
      raw.bindText(insert, 5, QString::fromLatin1(kModes[i % 3]));
      // Repeats every 1400 bills; id and invoice_no are the unique ones.
      api.bindInt64(insert, 6, 1 + i % 1400);
      if (i % 97 == 0) {
        raw.bindText(insert, 7, QStringLiteral("voided"));
      } else {
        // Bindings survive a reset, so without this the row would inherit the last "voided".
        api.bindNull(insert, 7);
      }
      if (i % 10 == 0) {
        raw.bindText(insert, 8, buyers[i % 3]);
      } else {
        api.bindNull(insert, 8);
      }
      raw.bindText(insert, 9, i % 7 == 0 ? QStringLiteral("29") : QStringLiteral("33"));
      // Padded to seven digits, enough for id 1,000,000, so text order matches id order.
      raw.bindText(insert, 10, QStringLiteral("INV/%1").arg(id, 7, 10, QChar(u'0')));
      // Inserted after its lines, whose loop yields the totals.
      raw.stepAndReset(insert);
    }
    raw.execute("COMMIT");
  }
  raw.execute("ANALYZE");
}

// A file of an older schema is built again rather than migrated, so every run reads the same tables.
inline bool fileHoldsTheBills(const QString& file) {
  // Opening would create a missing file, so existence is tested first.
  if (!QFileInfo::exists(file)) return false;
  RawSqliteFile raw(file);
  sqlite3_stmt* version = raw.prepare("PRAGMA user_version");
  if (raw.api().step(version) != SQLITE_ROW || raw.api().columnInt64(version, 0) != AppDatabase::schema().version) {
    return false;
  }
  // Catches an interrupted build: the version is committed before any bill, so a file stopped
  // after 40 batches passes the version test but counts 400,000.
  sqlite3_stmt* count = raw.prepare("SELECT (SELECT COUNT(*) FROM bills) + (SELECT COUNT(*) FROM archived_bills)");
  if (raw.api().step(count) != SQLITE_ROW) return false;
  return raw.api().columnInt64(count, 0) == kBills;
}

// The file, built first when it does not hold the bills.
inline QString readyFile() {
  const QString file = fileName();
  // The check's connection is closed by the time it returns, before buildFile removes the file.
  if (!fileHoldsTheBills(file)) {
    std::cerr << "building " << file.toStdString() << " ...\n";
    buildFile(file);
  }
  return file;
}

}  // namespace morvado::millionbills
