#include "core/database/query_row.h"

#include <stdexcept>

namespace morvado {

ResultColumns::ResultColumns(std::vector<QString> names) : names_(std::move(names)) {
  // The first of two equal names wins, as SQLite's own look-up does.
  for (int i = static_cast<int>(names_.size()) - 1; i >= 0; --i) index_.insert(names_[i], i);
}

QueryRow::QueryRow(std::shared_ptr<const ResultColumns> columns, std::vector<SqlValue> values)
    : columns_(std::move(columns)), values_(std::move(values)) {}

const SqlValue* QueryRow::find(const QString& column) const {
  const int index = columns_->indexOf(column);
  return index < 0 ? nullptr : &values_[index];
}

const SqlValue& QueryRow::value(const QString& column) const {
  if (const SqlValue* found = find(column)) return *found;
  throw std::out_of_range(QStringLiteral("The result has no column named %1.").arg(column).toStdString());
}

bool QueryRow::operator==(const QueryRow& other) const {
  return columnNames() == other.columnNames() && values_ == other.values_;
}

void QueryRow::throwNull(const QString& column) {
  throw std::runtime_error(QStringLiteral("The column %1 holds NULL where a value is needed.").arg(column).toStdString());
}

}  // namespace morvado
