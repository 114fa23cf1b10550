// Column<T>: a column of a table class, used to build conditions and orderings.
// Values are bound, never written into the SQL text.
//
//   auto& items = db.items();
//   Expression found = items.code.equals(scan) && items.isActive.equals(true);
//   OrderingTerm byName = items.name.asc();
#pragma once

#include "core/database/expression.h"
#include "core/database/table_info.h"

#include <QString>

#include <type_traits>
#include <vector>

namespace morvado {

class ColumnBase {
 public:
  ColumnBase(const TableInfo& table, int index);

  const ColumnInfo& info() const { return *info_; }
  // "\"items\".\"name\"", as conditions use it.
  const QString& qualifiedName() const { return qualifiedName_; }
  Expression expression() const { return {qualifiedName_, {}}; }

  Expression isNull() const;
  Expression isNotNull() const;
  // Both columns hold the same value (a join condition).
  Expression equalsColumn(const ColumnBase& other) const;
  OrderingTerm asc() const { return {expression(), false}; }
  OrderingTerm desc() const { return {expression(), true}; }

 protected:
  Expression compare(const char* operation, SqlValue value) const;
  Expression inList(bool negated, std::vector<SqlValue> values) const;

 private:
  const ColumnInfo* info_;
  QString qualifiedName_;
};

template <class T>
class Column : public ColumnBase {
 public:
  using ColumnBase::ColumnBase;
  using ValueType = T;

  Expression equals(const T& value) const { return compare("=", toSqlValue(value)); }
  Expression notEquals(const T& value) const { return compare("<>", toSqlValue(value)); }
  Expression isBiggerThan(const T& value) const { return compare(">", toSqlValue(value)); }
  Expression isBiggerOrEqual(const T& value) const { return compare(">=", toSqlValue(value)); }
  Expression isSmallerThan(const T& value) const { return compare("<", toSqlValue(value)); }
  Expression isSmallerOrEqual(const T& value) const { return compare("<=", toSqlValue(value)); }
  Expression isIn(const std::vector<T>& values) const { return inList(false, stored(values)); }
  Expression isNotIn(const std::vector<T>& values) const { return inList(true, stored(values)); }

  // SQL LIKE with the pattern bound ("%" and "_" are the wildcards).
  Expression like(const QString& pattern) const
    requires std::is_same_v<T, QString>
  {
    return compare("LIKE", pattern);
  }

 private:
  static std::vector<SqlValue> stored(const std::vector<T>& values) {
    std::vector<SqlValue> result;
    result.reserve(values.size());
    for (const T& value : values) result.push_back(toSqlValue(value));
    return result;
  }
};

}  // namespace morvado
