// What the generated table, row and companion classes stand on. Included by the
// generated headers; code that uses the tables includes those.
#pragma once

#include "core/database/column.h"
#include "core/database/column_value.h"
#include "core/database/query_row.h"
#include "core/database/sql_value.h"
#include "core/database/table_info.h"

#include <nlohmann/json_fwd.hpp>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace morvado {

// The part every table class shares.
class TableBase {
 public:
  explicit TableBase(const TableInfo& info) : info_(info) {}
  TableBase(const TableBase&) = delete;
  TableBase& operator=(const TableBase&) = delete;

  // The SQL name, also the key prefix of its columns in a join.
  const QString& aliasedName() const { return info_.name(); }
  // The column definitions in declaration order.
  const std::vector<const ColumnBase*>& columnList() const { return columns_; }
  QStringList primaryKey() const { return {QStringLiteral("id")}; }
  std::vector<QStringList> uniqueKeys() const;

 protected:
  void setColumns(std::vector<const ColumnBase*> columns) { columns_ = std::move(columns); }

 private:
  const TableInfo& info_;
  std::vector<const ColumnBase*> columns_;
};

// Field values of rows and companions, for the shared text, JSON and hash code.
template <class T>
FieldValue toField(const T& value) {
  return FieldValue(value);
}
template <class T>
FieldValue toField(const std::optional<T>& value) {
  return value ? FieldValue(*value) : FieldValue();
}
template <class T>
FieldValue toField(const ColumnValue<T>& value) {
  return value.present() ? toField(value.value()) : FieldValue();
}

template <class T>
T fieldAs(FieldValue& field) {
  return std::get<T>(std::move(field));
}
template <class T>
std::optional<T> optionalFieldAs(FieldValue& field) {
  if (std::holds_alternative<std::monostate>(field)) return std::nullopt;
  return std::get<T>(std::move(field));
}

}  // namespace morvado
