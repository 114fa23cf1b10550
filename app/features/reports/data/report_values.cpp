/*
 * Builds the SQL text that report statements share and reads their results back as numbers, money
 * or text. The union builders leave two placeholders in each branch, which rangeArguments fills in
 * the same order, so the number of branches must agree.
 */
#include "features/reports/data/report_values.h"

namespace morvado {

QString countedBill(const QString& alias) {
  const QString status = alias.isEmpty() ? QStringLiteral("status") : alias + QStringLiteral(".status");
  // NULL != 'voided' is NULL in SQL and would drop the row, hence the separate test.
  return QStringLiteral("(%1 IS NULL OR %1 != 'voided')").arg(status);
}

QString countedBillsUnion(const QString& columns) {
  const QString where =
      QStringLiteral("WHERE b.bill_date_time >= ? AND b.bill_date_time < ? AND ") + countedBill(QStringLiteral("b"));
  // UNION ALL keeps equal rows; a plain UNION would merge two bills whose chosen columns match.
  return QStringLiteral("SELECT %1 FROM bills b %2 UNION ALL SELECT %1 FROM archived_bills b %2").arg(columns, where);
}

QString countedLinesUnion(const QString& columns) {
  const QString where =
      QStringLiteral("WHERE b.bill_date_time >= ? AND b.bill_date_time < ? AND ") + countedBill(QStringLiteral("b"));
  return QStringLiteral(
             "SELECT %1 FROM bill_items l JOIN bills b ON b.id = l.bill_id %2 UNION ALL "
             "SELECT %1 FROM archived_bill_items l JOIN archived_bills b ON b.id = l.bill_id %2")
      .arg(columns, where);
}

std::vector<SqlValue> rangeArguments(const ReportRange& range, int branches) {
  std::vector<SqlValue> arguments;
  // Two branches over [10, 20) give 10, 20, 10, 20.
  for (int branch = 0; branch < branches; ++branch) {
    arguments.push_back(toSqlValue(range.fromSeconds()));
    arguments.push_back(toSqlValue(range.toSeconds()));
  }
  return arguments;
}

std::int64_t integerValue(const SqlValue& value) {
  if (const auto* whole = std::get_if<std::int64_t>(&value)) return *whole;
  // Cuts the fraction off instead of rounding: 2.9 reads as 2.
  if (const auto* real = std::get_if<double>(&value)) return static_cast<std::int64_t>(*real);
  return 0;
}

double realValue(const SqlValue& value) {
  if (const auto* real = std::get_if<double>(&value)) return *real;
  if (const auto* whole = std::get_if<std::int64_t>(&value)) return static_cast<double>(*whole);
  return 0;
}

Money moneyValue(const SqlValue& value) {
  // An integer here is whole rupees, not paise: 12 becomes 1200 without passing through a double.
  if (const auto* whole = std::get_if<std::int64_t>(&value)) return Money::fromPaise(*whole * 100);
  return Money::fromRupees(realValue(value));
}

std::optional<QString> textValue(SqlValue& value) {
  // Moves the text out of the row, so each value can be read only once. NULL gives nothing, which
  // stays distinct from an empty text.
  if (auto* text = std::get_if<QString>(&value)) return std::move(*text);
  if (isNull(value)) return std::nullopt;
  return std::get<QString>(readAs(ColumnKind::text, value));
}

}  // namespace morvado
