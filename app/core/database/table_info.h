// TableInfo: what the typed layer knows of one table, filled in by the generated
// code from the table's description: its columns in declaration order, their
// kinds, defaults, constraints and length bounds. Everything that is the same for
// every table works from it: the CREATE TABLE and ADD COLUMN text, the INSERT and
// UPDATE text, the write check, and the text, JSON and hash of rows.
#pragma once

#include "core/database/sql_value.h"

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

namespace morvado {

class QueryRow;

struct ColumnInfo {
  const char* name;        // SQL name
  const char* field;       // field name, also the JSON key
  ColumnKind kind;
  bool nullable;
  const char* defaultSql;  // written after DEFAULT; nullptr for none
  const char* constraint;  // written verbatim after the default; nullptr for none
  int maxLength;           // text length 1..maxLength checked before writing; 0 for no check
  bool autoIncrement;
  bool requiredOnInsert;   // non-nullable, no default, not the id
};

using FieldValues = std::vector<FieldValue>;

// The present columns of a companion: a bit per column and their stored values in
// declaration order.
class PresentColumns {
 public:
  PresentColumns() = default;
  // Room for the table's columns, so adding them never grows the values.
  explicit PresentColumns(std::size_t columns) { values_.reserve(columns); }

  template <class Value>
  void add(int column, const Value& columnValue) {
    if (!columnValue.present()) return;
    mask_ |= std::uint64_t{1} << column;
    values_.push_back(toSqlValue(columnValue.value()));
  }

  // A stored value as it stands, for columns added in declaration order.
  void addStored(int column, SqlValue value) {
    mask_ |= std::uint64_t{1} << column;
    values_.push_back(std::move(value));
  }

  std::uint64_t mask() const { return mask_; }
  bool has(int column) const { return (mask_ >> column) & 1U; }
  bool empty() const { return mask_ == 0; }
  const std::vector<SqlValue>& values() const { return values_; }
  std::vector<SqlValue> takeValues() { return std::move(values_); }

 private:
  std::uint64_t mask_ = 0;
  std::vector<SqlValue> values_;
};

class TableInfo {
 public:
  TableInfo(const char* name, const char* rowClass, std::span<const ColumnInfo> columns,
            std::vector<std::vector<int>> uniqueKeys = {});
  TableInfo(const TableInfo&) = delete;
  TableInfo& operator=(const TableInfo&) = delete;

  const QString& name() const { return name_; }
  const QString& quotedName() const { return quotedName_; }
  const QString& rowClass() const { return rowClass_; }
  std::span<const ColumnInfo> columns() const { return columns_; }
  const std::vector<std::vector<int>>& uniqueKeys() const { return uniqueKeys_; }
  int columnIndex(const QString& sqlName) const;

  // "CREATE TABLE IF NOT EXISTS ..." with every column and the table clauses.
  QString createTableStatement() const;
  // "ALTER TABLE ... ADD COLUMN ..." for one column, for upgrades.
  QString addColumnStatement(int column) const;
  // The column as it stands in CREATE TABLE: "\"kind\" TEXT NOT NULL".
  QString columnDefinition(int column) const;

  // INSERT of the columns in `mask` (DEFAULT VALUES when none), with `rows`
  // rows of values. Built once per set of columns and rows; call on the UI thread.
  const QString& insertStatement(std::uint64_t mask, int rows = 1) const;
  // "UPDATE ... SET a = ?, b = ?" for the columns in `mask`, without a filter.
  QString updateStatement(std::uint64_t mask) const;

  // The write check: throws InvalidDataException listing every failed column.
  // `recordText` gives the record's text form for the message.
  void validateIntegrity(const PresentColumns& record, bool isInserting,
                         const std::function<QString()>& recordText) const;

  // A result row read as this table's fields; keys are "prefix.column" when a
  // prefix is given. Throws for a NULL or missing non-nullable column.
  FieldValues readFields(const QueryRow& row, const QString& prefix) const;

  // Where each column stands among a result's columns (-1 when missing), found
  // once per statement so that reading a row looks nothing up.
  std::vector<int> resultIndexes(const std::vector<QString>& resultColumns, const QString& prefix) const;
  // One row of that result read as this table's fields; takes the values it reads.
  FieldValues readFields(std::vector<SqlValue>& values, const std::vector<int>& indexes) const;

  // Told of every row read into fields, on the thread that reads it (tests).
  using ReadObserver = void (*)();
  static void setReadObserver(ReadObserver observer) { readObserver_.store(observer); }

  // Every column of a row with its stored value; NULLs left out when asked.
  std::vector<std::pair<QString, SqlValue>> rowColumns(const FieldValues& fields, bool nullToAbsent) const;
  // The present columns of a companion by SQL name.
  std::vector<std::pair<QString, SqlValue>> companionColumns(const PresentColumns& record) const;
  // A whole row as present columns, for replace.
  PresentColumns rowAsRecord(const FieldValues& fields) const;

  QString rowText(const FieldValues& fields) const;
  QString companionText(const QString& companionClass, const PresentColumns& record,
                        const FieldValues& fields) const;
  nlohmann::ordered_json rowJson(const FieldValues& fields) const;
  std::size_t rowHash(const FieldValues& fields) const;

 private:
  QString name_;
  QString quotedName_;
  QString rowClass_;
  std::span<const ColumnInfo> columns_;
  std::vector<QString> columnNames_;  // made once: every row read looks them up
  std::vector<std::vector<int>> uniqueKeys_;
  mutable std::map<std::pair<std::uint64_t, int>, QString> insertStatements_;
  static inline std::atomic<ReadObserver> readObserver_{nullptr};
};

// A name in double quotes, embedded quotes doubled.
QString quoteIdentifier(const QString& name);

}  // namespace morvado
