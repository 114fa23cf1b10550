#include "core/database/select_query.h"

#include <QStringList>

namespace morvado {

namespace {

void append(std::vector<SqlValue>& arguments, const Expression& expression) {
  arguments.insert(arguments.end(), expression.arguments().begin(), expression.arguments().end());
}

}  // namespace

SqlStatement SelectSpec::statement() const {
  std::vector<SqlValue> arguments;
  QString sql;
  if (joins.empty()) {
    sql = QStringLiteral("SELECT * FROM ") + table->quotedName();
  } else {
    // Each table's columns come back as "table.column", as TypedResult reads them.
    QStringList columns;
    auto addColumns = [&columns](const TableInfo& info) {
      for (const ColumnInfo& column : info.columns()) {
        const QString name = QString::fromUtf8(column.name);
        columns << info.quotedName() + QLatin1Char('.') + quoteIdentifier(name) + QStringLiteral(" AS ") +
                       quoteIdentifier(info.name() + QLatin1Char('.') + name);
      }
    };
    addColumns(*table);
    for (const JoinClause& join : joins) addColumns(*join.table);
    sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
          table->quotedName();
    for (const JoinClause& join : joins) {
      sql += QStringLiteral(" LEFT OUTER JOIN ") + join.table->quotedName() + QStringLiteral(" ON ") + join.on.sql();
      append(arguments, join.on);
    }
  }
  if (!where.empty()) {
    sql += QStringLiteral(" WHERE ") + where.sql();
    append(arguments, where);
  }
  if (!ordering.empty()) {
    QStringList terms;
    for (const OrderingTerm& term : ordering) {
      terms << term.expression.sql() + (term.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
      append(arguments, term.expression);
    }
    sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
  }
  if (limit) {
    sql += QStringLiteral(" LIMIT ?");
    arguments.emplace_back(static_cast<std::int64_t>(*limit));
    if (offset) {
      sql += QStringLiteral(" OFFSET ?");
      arguments.emplace_back(static_cast<std::int64_t>(*offset));
    }
  }
  return {std::move(sql), std::move(arguments)};
}

std::set<QString> SelectSpec::tables() const {
  std::set<QString> names{table->name()};
  for (const JoinClause& join : joins) names.insert(join.table->name());
  return names;
}

void checkSingleRow(std::size_t count, bool allowNone) {
  if (count == 1 || (count == 0 && allowNone)) return;
  throw std::runtime_error(
      QStringLiteral("Expected %1 row, but the query gave %2.")
          .arg(allowNone ? QStringLiteral("at most one") : QStringLiteral("exactly one"))
          .arg(count)
          .toStdString());
}

std::vector<TypedResult> JoinedSelect::wrap(const std::vector<QueryRow>& rows) {
  std::vector<TypedResult> result;
  result.reserve(rows.size());
  for (const QueryRow& row : rows) result.emplace_back(row);
  return result;
}

Task<std::vector<TypedResult>> JoinedSelect::fetch(DatabaseExecutor executor, SqlStatement statement) {
  Task<std::vector<QueryRow>> selecting = executor.selectRows(std::move(statement));
  const std::vector<QueryRow> rows = co_await std::move(selecting);
  co_return wrap(rows);
}

}  // namespace morvado
