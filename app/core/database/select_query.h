// Selects over the typed tables: a condition, an ordering, a limit with offset,
// left outer joins; read once (a list, exactly one row, or one row or none) or
// watched.
//
//   auto& items = db.items();
//   SelectQuery<ItemsTable> query = db.select(items)
//                                       .where(items.categoryId.equals(categoryId))
//                                       .orderBy({items.sortOrder.asc(), items.id.asc()})
//                                       .limit(2000);
//   std::vector<Item> rows = co_await query.get();
//   Stream<std::vector<Item>> live = query.watch();
//
//   auto& moves = db.stockMovements();
//   JoinedSelect withItems = db.select(moves).join({leftOuterJoin(items, items.id.equalsColumn(moves.itemId))});
//   for (const TypedResult& row : co_await withItems.get()) use(row.readTable(moves), row.readTableOrNull(items));
#pragma once

#include "core/database/database_executor.h"

#include <QString>

#include <any>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace morvado {

struct JoinClause {
  const TableInfo* table;
  Expression on;
};

template <class T>
JoinClause leftOuterJoin(const T&, Expression on) {
  return {&T::tableInfo(), std::move(on)};
}

// What a select reads, turned into SQL by selectStatement().
struct SelectSpec {
  const TableInfo* table = nullptr;
  std::vector<JoinClause> joins{};
  Expression where{};
  std::vector<OrderingTerm> ordering{};
  std::optional<int> limit{};
  std::optional<int> offset{};

  SqlStatement statement() const;
  std::set<QString> tables() const;
};

// Fails unless there is exactly one row (or, when `allowNone`, none).
void checkSingleRow(std::size_t count, bool allowNone);

// The clauses both kinds of select take; each gives a new query.
template <class Self>
class SelectClauses {
 public:
  // Conditions given in turn must all hold.
  Self where(const Expression& condition) const {
    Self next = self();
    next.spec_.where = next.spec_.where && condition;
    return next;
  }
  Self orderBy(std::vector<OrderingTerm> terms) const {
    Self next = self();
    next.spec_.ordering = std::move(terms);
    return next;
  }
  Self limit(int count, std::optional<int> offset = std::nullopt) const {
    Self next = self();
    next.spec_.limit = count;
    next.spec_.offset = offset;
    return next;
  }

 protected:
  SelectClauses(DatabaseExecutor executor, SelectSpec spec) : executor_(std::move(executor)), spec_(std::move(spec)) {}

  DatabaseExecutor executor_;
  SelectSpec spec_;

 private:
  const Self& self() const { return static_cast<const Self&>(*this); }
};

namespace detail {

// Builds a table's rows on the worker, the columns found once per statement.
template <class T>
class TableRowsSink : public RowSink {
 public:
  void begin(const std::vector<QString>& columnNames) override {
    indexes_ = T::tableInfo().resultIndexes(columnNames, QString());
  }
  void row(std::vector<SqlValue>& values) override {
    rows.push_back(T::Row::fromFields(T::tableInfo().readFields(values, indexes_)));
  }

  std::vector<typename T::Row> rows;

 private:
  std::vector<int> indexes_;
};

}  // namespace detail

// One row of a joined select: the fields of each of its tables, read on the
// worker, or none for a table the left join found no row of.
class TypedResult {
 public:
  using Tables = std::shared_ptr<const std::vector<const TableInfo*>>;
  TypedResult(Tables tables, std::vector<std::optional<FieldValues>> rows)
      : tables_(std::move(tables)), rows_(std::move(rows)) {}

  // Throws when the join found no row of `T`.
  template <class T>
  typename T::Row readTable(const T&) const {
    const std::optional<FieldValues>& fields = fieldsOf(T::tableInfo());
    if (!fields) throwNoRow(T::tableInfo());
    return T::Row::fromFields(*fields);
  }
  // None when the join found no row of `T` (its id is NULL).
  template <class T>
  std::optional<typename T::Row> readTableOrNull(const T&) const {
    const std::optional<FieldValues>& fields = fieldsOf(T::tableInfo());
    if (!fields) return std::nullopt;
    return T::Row::fromFields(*fields);
  }

 private:
  const std::optional<FieldValues>& fieldsOf(const TableInfo& table) const;
  [[noreturn]] static void throwNoRow(const TableInfo& table);

  Tables tables_;
  std::vector<std::optional<FieldValues>> rows_;
};

class JoinedSelect : public SelectClauses<JoinedSelect> {
 public:
  JoinedSelect(DatabaseExecutor executor, SelectSpec spec) : SelectClauses(std::move(executor), std::move(spec)) {}

  Task<std::vector<TypedResult>> get() const { return fetch(executor_, selectJob()); }
  Stream<std::vector<TypedResult>> watch() const {
    return executor_.watchSelect(selectJob(), spec_.tables(), &JoinedSelect::takeRows);
  }

 private:
  SessionJob selectJob() const;
  static std::vector<TypedResult> takeRows(StatementResult result);
  static Task<std::vector<TypedResult>> fetch(DatabaseExecutor executor, SessionJob select);
};

template <class T>
class SelectQuery : public SelectClauses<SelectQuery<T>> {
  using Clauses = SelectClauses<SelectQuery<T>>;

 public:
  using Row = typename T::Row;

  explicit SelectQuery(DatabaseExecutor executor) : Clauses(std::move(executor), SelectSpec{.table = &T::tableInfo()}) {}

  JoinedSelect join(std::vector<JoinClause> joins) const {
    SelectSpec joined = this->spec_;
    joined.joins = std::move(joins);
    return JoinedSelect(this->executor_, std::move(joined));
  }

  Task<std::vector<Row>> get() const { return fetch(this->executor_, selectJob()); }
  // Fails unless exactly one row matches.
  Task<Row> getSingle() const { return fetchSingle(this->executor_, selectJob()); }
  // None when no row matches; fails when more than one does.
  Task<std::optional<Row>> getSingleOrNull() const { return fetchSingleOrNull(this->executor_, selectJob()); }

  Stream<std::vector<Row>> watch() const {
    return this->executor_.watchSelect(selectJob(), this->spec_.tables(), &SelectQuery::takeRows);
  }
  Stream<std::optional<Row>> watchSingleOrNull() const {
    return this->executor_.watchSelect(selectJob(), this->spec_.tables(), &SelectQuery::takeSingleOrNull);
  }
  // The rows of a long list that several holders keep at once: shared, so no holder copies them.
  Stream<std::shared_ptr<const std::vector<Row>>> watchShared() const {
    return this->executor_.watchSelect(selectJob(), this->spec_.tables(), &SelectQuery::takeShared);
  }

 private:
  // The rows are built on the worker; the UI thread only moves them out.
  SessionJob selectJob() const {
    return [statement = this->spec_.statement()](SqliteSession& session) {
      detail::TableRowsSink<T> sink;
      session.select(statement.sql, statement.arguments, sink);
      StatementResult result;
      result.mapped = std::move(sink.rows);
      return result;
    };
  }
  static std::vector<Row> takeRows(StatementResult result) {
    return std::any_cast<std::vector<Row>>(std::move(result.mapped));
  }
  static std::shared_ptr<const std::vector<Row>> takeShared(StatementResult result) {
    return std::make_shared<const std::vector<Row>>(takeRows(std::move(result)));
  }
  static std::optional<Row> takeSingleOrNull(StatementResult result) {
    std::vector<Row> rows = takeRows(std::move(result));
    checkSingleRow(rows.size(), true);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
  }

  static Task<std::vector<Row>> fetch(DatabaseExecutor executor, SessionJob select) {
    Task<StatementResult> selecting = executor.runSelect(std::move(select));
    StatementResult result = co_await std::move(selecting);
    co_return takeRows(std::move(result));
  }
  static Task<Row> fetchSingle(DatabaseExecutor executor, SessionJob select) {
    Task<StatementResult> selecting = executor.runSelect(std::move(select));
    StatementResult result = co_await std::move(selecting);
    std::vector<Row> rows = takeRows(std::move(result));
    checkSingleRow(rows.size(), false);
    co_return std::move(rows.front());
  }
  static Task<std::optional<Row>> fetchSingleOrNull(DatabaseExecutor executor, SessionJob select) {
    Task<StatementResult> selecting = executor.runSelect(std::move(select));
    StatementResult result = co_await std::move(selecting);
    co_return takeSingleOrNull(std::move(result));
  }
};

template <class T>
SelectQuery<T> DatabaseExecutor::select(const T&) const {
  return SelectQuery<T>(*this);
}

}  // namespace morvado
