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
//   // a list of thousands that a sale changes ten rows of: those ten are read again, put in place by the same order
//   Stream<std::vector<Item>> shown = query.watchInOrder([](const Item& a, const Item& b) {
//     return std::tie(a.sortOrder, a.id) < std::tie(b.sortOrder, b.id);
//   });
//
//   JoinedSelect withItems = db.select(moves).join({leftOuterJoin(items, items.id.equalsColumn(moves.itemId))});
//   for (const TypedResult& row : co_await withItems.get()) use(row.readTable(moves), row.readTableOrNull(items));
#pragma once

#include "core/database/database_executor.h"

#include <QString>

#include <algorithm>
#include <any>
#include <iterator>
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

// "id IN (?, …)" over `ids`, their count padded to a power of two with the last id again, so that a few
// statements serve every change.
Expression idIn(const TableInfo& table, const std::set<std::int64_t>& ids);

template <class T>
std::vector<typename T::Row> readTableRows(SqliteSession& session, const SqlStatement& statement) {
  TableRowsSink<T> sink;
  session.select(statement.sql, statement.arguments, sink);
  return std::move(sink.rows);
}

// Brings `rows` (the last result of `spec`, in the order of `before`) up to date with the rows of ids `changed`,
// reading only those; false when it cannot tell: a full list lost rows and the next ones past its end are unknown.
template <class T, class Order>
bool refreshChangedRows(SqliteSession& session, const SelectSpec& spec, const Order& before,
                        const std::set<std::int64_t>& changed, std::vector<typename T::Row>& rows) {
  using Row = typename T::Row;
  if (changed.empty()) return true;
  SelectSpec changedSpec = spec;
  changedSpec.ordering.clear();
  changedSpec.limit.reset();
  changedSpec.where = spec.where && idIn(*spec.table, changed);
  std::vector<Row> fresh = readTableRows<T>(session, changedSpec.statement());
  // A full list knows the rows up to its last one only.
  const bool full = spec.limit && rows.size() >= static_cast<std::size_t>(*spec.limit);
  const std::optional<Row> end = full && !rows.empty() ? std::optional<Row>(rows.back()) : std::nullopt;
  std::erase_if(rows, [&changed](const Row& row) { return changed.count(row.id) > 0; });
  if (end) std::erase_if(fresh, [&](const Row& row) { return before(*end, row); });
  std::sort(fresh.begin(), fresh.end(), before);
  std::vector<Row> merged;
  merged.reserve(rows.size() + fresh.size());
  std::merge(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()),
             std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()), std::back_inserter(merged),
             before);
  rows = std::move(merged);
  if (full && rows.size() < static_cast<std::size_t>(*spec.limit)) return false;
  if (spec.limit && rows.size() > static_cast<std::size_t>(*spec.limit)) rows.resize(static_cast<std::size_t>(*spec.limit));
  return true;
}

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
  // watch() for a long list whose rows change a few at a time (a sale's stock): after a change that names its
  // rows, only those are read again and put in place by `before`, which orders as orderBy does, the id last. A full
  // list that loses rows (the next ones past its end are unknown), an offset or any other change reads it all.
  template <class Order>
  Stream<std::vector<Row>> watchInOrder(Order before) const {
    const SelectSpec spec = this->spec_;
    auto makeSelect = [spec, before]() -> RefreshingJob {
      // The rows of the last run, kept on the worker for the next.
      auto last = std::make_shared<std::vector<Row>>();
      return [spec, before, last](SqliteSession& session, const std::set<std::int64_t>* changed) {
        if (changed == nullptr || spec.offset || !detail::refreshChangedRows<T>(session, spec, before, *changed, *last)) {
          *last = detail::readTableRows<T>(session, spec.statement());
        }
        StatementResult result;
        result.mapped = *last;
        return result;
      };
    };
    return this->executor_.watchRefreshingSelect(T::tableInfo().name(), std::move(makeSelect), spec.tables(),
                                                 &SelectQuery::takeRows);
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
