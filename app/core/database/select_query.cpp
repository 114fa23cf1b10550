/*
 * Turns a select's description into SQL with bound arguments, and reads the rows of a join back
 * table by table. SelectSpec::statement names every joined column "table.column";
 * JoinedSelect::selectJob packs that statement with the list of its tables into a job, whose sink
 * finds each table's columns by those names. The rows travel inside the StatementResult until
 * takeRows unpacks them, and TypedResult::fieldsOf then finds one table's part by its place in the
 * list.
 */
#include "core/database/select_query.h"

#include <QStringList>

namespace morvado {

namespace {

void append(std::vector<SqlValue>& arguments, const Expression& expression) {
  arguments.insert(arguments.end(), expression.arguments().begin(), expression.arguments().end());
}

}  // namespace

namespace detail {

// The number of placeholders is rounded up to a power of two, so sets of 5 to 8 ids all give the
// same SQL text. Five ids make eight placeholders, the last id filling the three spare ones; a
// repeated value doesn't change what IN matches. The set must not be empty, as the padding copies
// its last id.
Expression idIn(const TableInfo& table, const std::set<std::int64_t>& ids) {
  std::size_t count = 1;
  while (count < ids.size()) count *= 2;
  std::vector<SqlValue> arguments(ids.begin(), ids.end());
  arguments.resize(count, arguments.back());
  QString sql = table.quotedName() + QStringLiteral(".\"id\" IN (?");
  for (std::size_t i = 1; i < count; ++i) sql += QStringLiteral(", ?");
  return Expression(sql + QLatin1Char(')'), std::move(arguments));
}

}  // namespace detail

// Arguments are bound by position, so each part's arguments are appended in the same order as its
// text: joins, where, ordering, limit, offset. A new clause must add both at the same point. An
// offset without a limit is ignored, since SQLite accepts OFFSET only after LIMIT.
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
        // For a column id of a table bills this gives "bills"."id" AS "bills.id", which keeps the
        // id columns of several tables apart in one result.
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

// A set, so a table joined more than once is named once.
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

namespace {

// Reads each table of a join from its "table.column" keys, on the worker.
class JoinedRowsSink : public RowSink {
 public:
  explicit JoinedRowsSink(TypedResult::Tables tables) : tables_(std::move(tables)) {}

  void begin(const std::vector<QString>& columnNames) override {
    // Runs before the rows and fills indexes_ in the order of tables_, so that row() can use one
    // position for both.
    for (const TableInfo* table : *tables_) indexes_.push_back(table->resultIndexes(columnNames, table->name()));
  }
  void row(std::vector<SqlValue>& values) override {
    std::vector<std::optional<FieldValues>> fields;
    fields.reserve(tables_->size());
    for (std::size_t t = 0; t < tables_->size(); ++t) {
      const int id = indexes_[t].front();  // every table's first column is its id
      // A left join without a match fills that table's columns with NULL. The id tells this apart
      // from a matched row whose other columns happen to be NULL, and the table's place stays as
      // an empty optional.
      if (id < 0 || isNull(values[id])) {
        fields.emplace_back();
      } else {
        fields.emplace_back((*tables_)[t]->readFields(values, indexes_[t]));
      }
    }
    rows.emplace_back(tables_, std::move(fields));
  }

  std::vector<TypedResult> rows;

 private:
  TypedResult::Tables tables_;
  std::vector<std::vector<int>> indexes_;
};

}  // namespace

// Tables are matched by address, so the caller must pass the same TableInfo object the select was
// built with. An empty optional means the join found no row; a table outside the select throws
// instead.
const std::optional<FieldValues>& TypedResult::fieldsOf(const TableInfo& table) const {
  for (std::size_t t = 0; t < tables_->size(); ++t) {
    if ((*tables_)[t] == &table) return rows_[t];
  }
  throw std::invalid_argument(
      QStringLiteral("The select does not read the table %1.").arg(table.name()).toStdString());
}

void TypedResult::throwNoRow(const TableInfo& table) {
  throw std::runtime_error(
      QStringLiteral("Can't read a %1: the join found no row of it.").arg(table.rowClass()).toStdString());
}

SessionJob JoinedSelect::selectJob() const {
  auto tables = std::make_shared<std::vector<const TableInfo*>>();
  tables->push_back(spec_.table);
  for (const JoinClause& join : spec_.joins) tables->push_back(join.table);
  // The job holds its own statement and a share of the table list, so it doesn't depend on this
  // JoinedSelect when it runs later. The TableInfo objects are only pointed to and must outlive
  // it.
  return [statement = spec_.statement(), tables = TypedResult::Tables(std::move(tables))](SqliteSession& session) {
    JoinedRowsSink sink(tables);
    session.select(statement.sql, statement.arguments, sink);
    StatementResult result;
    result.mapped = std::move(sink.rows);
    return result;
  };
}

std::vector<TypedResult> JoinedSelect::takeRows(StatementResult result) {
  // The type must be exactly the one selectJob stored, or any_cast throws std::bad_any_cast.
  return std::any_cast<std::vector<TypedResult>>(std::move(result.mapped));
}

// Both parameters are taken by value because the coroutine's frame keeps them across the co_await,
// where a reference could outlive its object.
Task<std::vector<TypedResult>> JoinedSelect::fetch(DatabaseExecutor executor, SessionJob select) {
  Task<StatementResult> selecting = executor.runSelect(std::move(select));
  StatementResult result = co_await std::move(selecting);
  co_return takeRows(std::move(result));
}

}  // namespace morvado
