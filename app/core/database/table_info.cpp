/*
 * Turns a table's column descriptions into SQL text, and carries values between stored rows, typed
 * fields and records that hold only some columns. A column's position in `columns_` ties it all
 * together: bit i of a mask, entry i of a field list and entry i of the result indexes all mean
 * column i. Reading goes either by name, one row at a time, or by positions that `resultIndexes`
 * works out once for a whole result. Records pack their values without gaps, so code walking one
 * keeps a second counter.
 */
#include "core/database/table_info.h"

#include "core/database/column_value.h"
#include "core/database/database_errors.h"
#include "core/database/query_row.h"

#include <nlohmann/json.hpp>

#include <QStringList>

#include <algorithm>

namespace morvado {

namespace {

// Booleans and dates share INTEGER with whole numbers, so the stored type alone cannot tell them
// apart; reading needs the column's kind. Without a default label, the compiler can warn when a
// new kind is added.
const char* sqlType(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::real:
      return "REAL";
    case ColumnKind::text:
      return "TEXT";
    case ColumnKind::integer:
    case ColumnKind::boolean:
    case ColumnKind::dateTime:
      break;
  }
  return "INTEGER";
}

// An empty field and an invalid date both become null. Dates are written as milliseconds since
// 1970 UTC, so one second past the epoch is 1000. Types not named here reach the last branch and
// must be ones the JSON library converts itself.
nlohmann::ordered_json jsonValue(const FieldValue& value) {
  return std::visit(
      [](const auto& field) -> nlohmann::ordered_json {
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, QString>) {
          return field.toStdString();
        } else if constexpr (std::is_same_v<T, QDateTime>) {
          if (!field.isValid()) return nullptr;
          return static_cast<std::int64_t>(field.toMSecsSinceEpoch());
        } else {
          return field;
        }
      },
      value);
}

}  // namespace

// Doubling the inner quotes keeps the name one identifier: a"b becomes "a""b". Quoting also lets a
// reserved word such as order serve as a name.
QString quoteIdentifier(const QString& name) {
  QString escaped = name;
  escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// `quotedName_` is built from `name_`, so `name_` must be declared first in the class. `columns_`
// is a span and owns nothing: the array behind it has to outlive this object.
TableInfo::TableInfo(const char* name, const char* rowClass, std::span<const ColumnInfo> columns,
                     std::vector<std::vector<int>> uniqueKeys)
    : name_(QString::fromUtf8(name)),
      quotedName_(quoteIdentifier(name_)),
      rowClass_(QString::fromUtf8(rowClass)),
      columns_(columns),
      uniqueKeys_(std::move(uniqueKeys)) {
  columnNames_.reserve(columns_.size());
  for (const ColumnInfo& info : columns_) columnNames_.push_back(QString::fromUtf8(info.name));
}

// The match is case-sensitive, although SQLite itself ignores case in column names. An unknown
// name gives -1, which must not be used as a position.
int TableInfo::columnIndex(const QString& sqlName) const {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (sqlName == QLatin1String(columns_[i].name)) return static_cast<int>(i);
  }
  return -1;
}

// Yields for example "age" INTEGER NOT NULL DEFAULT 0. The default and the constraint go in as raw
// SQL, so a text default must bring its own quotes.
QString TableInfo::columnDefinition(int column) const {
  const ColumnInfo& info = columns_[column];
  QString definition = quoteIdentifier(QString::fromUtf8(info.name)) + QLatin1Char(' ') +
                       QLatin1String(sqlType(info.kind)) +
                       (info.nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
  if (info.defaultSql) definition += QStringLiteral(" DEFAULT ") + QString::fromUtf8(info.defaultSql);
  if (info.constraint) definition += QLatin1Char(' ') + QString::fromUtf8(info.constraint);
  return definition;
}

QString TableInfo::createTableStatement() const {
  QStringList parts;
  bool autoIncrement = false;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    parts << columnDefinition(static_cast<int>(i));
    autoIncrement = autoIncrement || columns_[i].autoIncrement;
  }
  QString clauses;
  // A table has one primary key, and in SQLite AUTOINCREMENT is allowed only on a column declared
  // INTEGER PRIMARY KEY, so such a column already carries the key. Otherwise the table needs a
  // column named id.
  if (!autoIncrement) clauses += QStringLiteral(", PRIMARY KEY (\"id\")");
  for (const auto& key : uniqueKeys_) {
    QStringList names;
    // Each key lists column positions: {1, 2} over id, name, city gives UNIQUE ("name", "city").
    for (int column : key) names << quoteIdentifier(QString::fromUtf8(columns_[column].name));
    clauses += QStringLiteral(", UNIQUE (%1)").arg(names.join(QStringLiteral(", ")));
  }
  // The three texts are put in with one call, so a percent sign and digit inside a column's
  // default are not taken for a marker.
  return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2%3);")
      .arg(quotedName_, parts.join(QStringLiteral(", ")), clauses);
}

// SQLite refuses to add a column that is NOT NULL without a non-null default, or one declared
// UNIQUE or PRIMARY KEY, so a column meant for an upgrade must avoid these.
QString TableInfo::addColumnStatement(int column) const {
  return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2;").arg(quotedName_, columnDefinition(column));
}

// With columns id, name, age, mask 0b101 and two rows the text ends in ("id", "age") VALUES (?,
// ?), (?, ?), so four values are bound, row after row. The text is built once for each pair of
// mask and row count, and the same text lets a session reuse its prepared statement. The 64-bit
// mask limits a table to 64 columns.
const QString& TableInfo::insertStatement(std::uint64_t mask, int rows) const {
  auto found = insertStatements_.find({mask, rows});
  if (found != insertStatements_.end()) return found->second;
  QStringList names;
  QStringList placeholders;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (!((mask >> i) & 1U)) continue;
    names << quoteIdentifier(QString::fromUtf8(columns_[i].name));
    placeholders << QStringLiteral("?");
  }
  QString sql;
  // SQL has no empty column list, so a record with nothing set needs this form, which inserts a
  // single row.
  if (names.isEmpty()) {
    sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedName_);
  } else {
    const QString row = u'(' + placeholders.join(QStringLiteral(", ")) + u')';
    QStringList values(rows, row);
    sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
              .arg(quotedName_, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
  }
  return insertStatements_.emplace(std::pair{mask, rows}, std::move(sql)).first->second;
}

// The text stops after the assignments; run as it is, it would change the whole table, so the
// caller adds the condition. At least one bit must be set, or SET is followed by nothing.
QString TableInfo::updateStatement(std::uint64_t mask) const {
  QStringList assignments;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if ((mask >> i) & 1U) assignments << quoteIdentifier(QString::fromUtf8(columns_[i].name)) + QStringLiteral(" = ?");
  }
  return QStringLiteral("UPDATE %1 SET %2").arg(quotedName_, assignments.join(QStringLiteral(", ")));
}

// Collects every failure before throwing, so one message names all bad columns. `recordText` is a
// function because describing the record is only worth its cost when something failed.
void TableInfo::validateIntegrity(const PresentColumns& record, bool isInserting,
                                  const std::function<QString()>& recordText) const {
  QString failures;
  std::size_t valueIndex = 0;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const ColumnInfo& info = columns_[i];
    QString reason;
    if (record.has(static_cast<int>(i))) {
      // With columns 0 and 2 present, column 2 is value 1. The counter must advance for every
      // present column, null ones included, or later columns would read their neighbour's value.
      const SqlValue& value = record.values()[valueIndex++];
      if (isNull(value)) {
        if (!info.nullable) {
          reason = QStringLiteral(
              "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");
        }
      } else if (info.maxLength > 0) {
        // The length is in UTF-16 units, so an emoji outside the basic plane counts as two. With a
        // limit of 5, lengths 1 to 5 pass while 0 and 6 fail. A limit belongs on text columns
        // only, as `std::get` throws for another type.
        const qsizetype length = std::get<QString>(value).size();
        if (length < 1) {
          reason = QStringLiteral("Must at least be 1 characters long.");
        } else if (length > info.maxLength) {
          reason = QStringLiteral("Must at most be %1 characters long.").arg(info.maxLength);
        }
      }
    } else if (isInserting && info.requiredOnInsert) {
      reason = QStringLiteral("This value was required, but isn't present");
    }
    if (!reason.isEmpty()) failures += QStringLiteral("• %1: %2\n").arg(QString::fromUtf8(info.field), reason);
  }
  if (failures.isEmpty()) return;
  throw InvalidDataException(
      (QStringLiteral("Sorry, ") + recordText() + QStringLiteral(" cannot be used for that because: \n") + failures)
          .toStdString());
}

namespace {

[[noreturn]] void throwMissing(const QString& rowClass, const QString& key) {
  throw std::runtime_error(
      QStringLiteral("Can't read a %1: its column %2 is not nullable, but the row has no value for it.")
          .arg(rowClass, key)
          .toStdString());
}

// Keeps tables apart in a join: prefix "o" and column "id" look for "o.id", while an empty prefix
// looks for plain "id".
QString resultKey(const QString& prefix, const QString& column) {
  return prefix.isEmpty() ? column : prefix + QLatin1Char('.') + column;
}

}  // namespace

// Builds and looks up a key for every column of every row, which suits single rows; the overload
// taking indexes avoids that work for long results.
FieldValues TableInfo::readFields(const QueryRow& row, const QString& prefix) const {
  if (ReadObserver observer = readObserver_.load(std::memory_order_relaxed)) observer();
  FieldValues fields;
  fields.reserve(columns_.size());
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const ColumnInfo& info = columns_[i];
    const QString key = resultKey(prefix, columnNames_[i]);
    const SqlValue* stored = row.find(key);
    // A column the query did not select is treated like a stored null: fine for a nullable field,
    // an error for the others.
    if (stored == nullptr || isNull(*stored)) {
      if (!info.nullable) throwMissing(rowClass_, key);
      fields.emplace_back();
      continue;
    }
    fields.push_back(readAs(info.kind, *stored));
  }
  return fields;
}

// Called once for each result, before its rows. A column missing from the result gets -1, and when
// a name occurs twice the first one wins.
std::vector<int> TableInfo::resultIndexes(const std::vector<QString>& resultColumns, const QString& prefix) const {
  std::vector<int> indexes;
  indexes.reserve(columns_.size());
  for (const QString& name : columnNames_) {
    const auto found = std::find(resultColumns.begin(), resultColumns.end(), resultKey(prefix, name));
    indexes.push_back(found == resultColumns.end() ? -1 : static_cast<int>(found - resultColumns.begin()));
  }
  return indexes;
}

// `indexes` must come from `resultIndexes` of this same table, one entry for each column. Values
// are moved out, so a row can be read only once for the same columns; tables of a join read
// different positions and do not disturb each other.
FieldValues TableInfo::readFields(std::vector<SqlValue>& values, const std::vector<int>& indexes) const {
  if (ReadObserver observer = readObserver_.load(std::memory_order_relaxed)) observer();
  FieldValues fields;
  fields.reserve(columns_.size());
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const ColumnInfo& info = columns_[i];
    const int index = indexes[i];
    if (index < 0 || isNull(values[index])) {
      if (!info.nullable) throwMissing(rowClass_, columnNames_[i]);
      fields.emplace_back();
      continue;
    }
    fields.push_back(readAs(info.kind, std::move(values[index])));
  }
  return fields;
}

// Leaving a null out and writing it are different things: an insert fills an absent column with
// its default, while a null that is written is stored as null.
std::vector<std::pair<QString, SqlValue>> TableInfo::rowColumns(const FieldValues& fields, bool nullToAbsent) const {
  std::vector<std::pair<QString, SqlValue>> result;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    SqlValue stored = toSqlValue(fields[i]);
    if (nullToAbsent && isNull(stored)) continue;
    result.emplace_back(QString::fromUtf8(columns_[i].name), std::move(stored));
  }
  return result;
}

std::vector<std::pair<QString, SqlValue>> TableInfo::companionColumns(const PresentColumns& record) const {
  std::vector<std::pair<QString, SqlValue>> result;
  std::size_t valueIndex = 0;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (record.has(static_cast<int>(i))) {
      result.emplace_back(QString::fromUtf8(columns_[i].name), record.values()[valueIndex++]);
    }
  }
  return result;
}

// Marks every column as present, nulls included, and adds them in ascending order, the order in
// which the packed values are read back.
PresentColumns TableInfo::rowAsRecord(const FieldValues& fields) const {
  PresentColumns record;
  for (std::size_t i = 0; i < columns_.size(); ++i) record.addStored(static_cast<int>(i), toSqlValue(fields[i]));
  return record;
}

QString TableInfo::rowText(const FieldValues& fields) const {
  QStringList parts;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    parts << QString::fromUtf8(columns_[i].field) + QStringLiteral(": ") + fieldText(fields[i]);
  }
  return rowClass_ + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// `fields` has an entry for absent columns too, so it is indexed by column and needs no second
// counter; the record only tells whether each one was set.
QString TableInfo::companionText(const QString& companionClass, const PresentColumns& record,
                                 const FieldValues& fields) const {
  QStringList parts;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    parts << QString::fromUtf8(columns_[i].field) + QStringLiteral(": ") +
                 columnValueText(record.has(static_cast<int>(i)), fields[i]);
  }
  return companionClass + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

nlohmann::ordered_json TableInfo::rowJson(const FieldValues& fields) const {
  // The ordered type keeps the keys in column order; the plain JSON object would sort them by
  // name. Keys are the field names, not the SQL names.
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < columns_.size(); ++i) json[columns_[i].field] = jsonValue(fields[i]);
  return json;
}

std::size_t TableInfo::rowHash(const FieldValues& fields) const {
  std::size_t seed = qHash(name_);
  // Mixing in the shifted seed makes position count, so swapping the values of two columns
  // normally changes the hash. Starting from the table's name keeps equal values in two tables
  // apart.
  for (const FieldValue& field : fields) seed ^= fieldHash(field) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  return seed;
}

}  // namespace morvado
