// Expression: a piece of SQL with "?" placeholders and the values bound to them,
// built from columns (Column<T>) and joined with &&, || and !. Values never go
// into the SQL text.
//
//   Expression open = items.isActive.equals(true) && items.name.like(QStringLiteral("%tea%"));
//
// A default-constructed Expression is "no condition": a select, update or delete
// given one applies to every row.
#pragma once

#include "core/database/sql_value.h"

#include <QString>

#include <vector>

namespace morvado {

class Expression {
 public:
  Expression() = default;
  Expression(QString sql, std::vector<SqlValue> arguments);

  bool empty() const { return sql_.isEmpty(); }
  const QString& sql() const { return sql_; }
  const std::vector<SqlValue>& arguments() const { return arguments_; }

  friend Expression operator&&(const Expression& left, const Expression& right);
  friend Expression operator||(const Expression& left, const Expression& right);
  friend Expression operator!(const Expression& inner);

 private:
  QString sql_;
  std::vector<SqlValue> arguments_;
};

// One term of ORDER BY.
struct OrderingTerm {
  Expression expression;
  bool descending = false;
};

}  // namespace morvado
