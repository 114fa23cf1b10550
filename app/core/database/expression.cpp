/*
 * Combines conditions as SQL text plus bound values; an empty text means no condition and is
 * settled before joined() is reached.
 */
#include "core/database/expression.h"

namespace morvado {

namespace {

// Placeholders bind by position, so the left values go first: "a = ?" with 1 and "b = ?" with 2
// give "(a = ?) AND (b = ?)" with 1, 2.
Expression joined(const Expression& left, const Expression& right, const QString& operation) {
  std::vector<SqlValue> arguments = left.arguments();
  arguments.insert(arguments.end(), right.arguments().begin(), right.arguments().end());
  return {QStringLiteral("(%1) %2 (%3)").arg(left.sql(), operation, right.sql()), std::move(arguments)};
}

}  // namespace

Expression::Expression(QString sql, std::vector<SqlValue> arguments)
    : sql_(std::move(sql)), arguments_(std::move(arguments)) {}

// "No condition" is true: it drops out of AND and wins an OR.
Expression operator&&(const Expression& left, const Expression& right) {
  if (left.empty()) return right;
  if (right.empty()) return left;
  return joined(left, right, QStringLiteral("AND"));
}

Expression operator||(const Expression& left, const Expression& right) {
  if (left.empty() || right.empty()) return {};
  return joined(left, right, QStringLiteral("OR"));
}

Expression operator!(const Expression& inner) {
  // The opposite of "no condition" matches no row.
  if (inner.empty()) return {QStringLiteral("0"), {}};
  return {QStringLiteral("NOT (%1)").arg(inner.sql()), inner.arguments()};
}

}  // namespace morvado
