/*
 * Keeps a name-to-position index that the rows of one result share, so a row holds just its values
 * and each look-up goes from name to position to value.
 */
#include "core/database/query_row.h"

#include <stdexcept>

namespace morvado {

ResultColumns::ResultColumns(std::vector<QString> names) {
  // The first of two equal names wins, as SQLite's own look-up does.
  for (int i = static_cast<int>(names.size()) - 1; i >= 0; --i) index_.insert(names[i], i);
}

QueryRow::QueryRow(std::shared_ptr<const ResultColumns> columns, std::vector<SqlValue> values)
    : columns_(std::move(columns)), values_(std::move(values)) {}

const SqlValue* QueryRow::find(const QString& column) const {
  const int index = columns_->indexOf(column);
  // The position is used as it is, so values_ must follow the order of the column names and be as
  // long.
  return index < 0 ? nullptr : &values_[index];
}

const SqlValue& QueryRow::value(const QString& column) const {
  if (const SqlValue* found = find(column)) return *found;
  throw std::out_of_range(QStringLiteral("The result has no column named %1.").arg(column).toStdString());
}

void QueryRow::throwNull(const QString& column) {
  throw std::runtime_error(QStringLiteral("The column %1 holds NULL where a value is needed.").arg(column).toStdString());
}

}  // namespace morvado
