/*
 * Builds the SQL text of column conditions, pairing each with the values to bind in placeholder
 * order. The quoted name carries its table, so conditions on joined tables stay unambiguous.
 */
#include "core/database/column.h"

#include <QStringList>

namespace morvado {

// The index must lie within the table's columns, and the table info must outlive this object,
// which keeps a pointer to the entry.
ColumnBase::ColumnBase(const TableInfo& table, int index)
    : info_(&table.columns()[index]),
      qualifiedName_(table.quotedName() + QLatin1Char('.') + quoteIdentifier(QString::fromUtf8(info_->name))) {}

Expression ColumnBase::isNull() const { return {qualifiedName_ + QStringLiteral(" IS NULL"), {}}; }

Expression ColumnBase::isNotNull() const { return {qualifiedName_ + QStringLiteral(" IS NOT NULL"), {}}; }

Expression ColumnBase::equalsColumn(const ColumnBase& other) const {
  return {qualifiedName_ + QStringLiteral(" = ") + other.qualifiedName_, {}};
}

// A null bound here makes the comparison NULL, so no row matches; isNull() is the test for that.
Expression ColumnBase::compare(const char* operation, SqlValue value) const {
  return {qualifiedName_ + QLatin1Char(' ') + QLatin1String(operation) + QStringLiteral(" ?"), {std::move(value)}};
}

Expression ColumnBase::inList(bool negated, std::vector<SqlValue> values) const {
  // An empty list matches nothing (and NOT IN of it everything).
  if (values.empty()) return {negated ? QStringLiteral("1") : QStringLiteral("0"), {}};
  QStringList placeholders;
  for (std::size_t i = 0; i < values.size(); ++i) placeholders << QStringLiteral("?");
  return {qualifiedName_ + (negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) +
              placeholders.join(QStringLiteral(", ")) + QLatin1Char(')'),
          std::move(values)};
}

}  // namespace morvado
