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

// One row of a joined select; each table's columns are keyed by its name.
class TypedResult {
 public:
  explicit TypedResult(QueryRow row) : row_(std::move(row)) {}

  template <class T>
  typename T::Row readTable(const T&) const {
    return T::read(row_, T::tableInfo().name());
  }
  // None when the join found no row of `T` (its id is NULL).
  template <class T>
  std::optional<typename T::Row> readTableOrNull(const T&) const {
    const SqlValue* id = row_.find(T::tableInfo().name() + QStringLiteral(".id"));
    if (id == nullptr || isNull(*id)) return std::nullopt;
    return T::read(row_, T::tableInfo().name());
  }

 private:
  QueryRow row_;
};

class JoinedSelect : public SelectClauses<JoinedSelect> {
 public:
  JoinedSelect(DatabaseExecutor executor, SelectSpec spec) : SelectClauses(std::move(executor), std::move(spec)) {}

  Task<std::vector<TypedResult>> get() const { return fetch(executor_, spec_.statement()); }
  Stream<std::vector<TypedResult>> watch() const {
    return executor_.watchRows(spec_.statement(), spec_.tables()).map(&JoinedSelect::wrap);
  }

 private:
  static std::vector<TypedResult> wrap(const std::vector<QueryRow>& rows);
  static Task<std::vector<TypedResult>> fetch(DatabaseExecutor executor, SqlStatement statement);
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

  Task<std::vector<Row>> get() const { return fetch(this->executor_, this->spec_.statement()); }
  // Fails unless exactly one row matches.
  Task<Row> getSingle() const { return fetchSingle(this->executor_, this->spec_.statement()); }
  // None when no row matches; fails when more than one does.
  Task<std::optional<Row>> getSingleOrNull() const { return fetchSingleOrNull(this->executor_, this->spec_.statement()); }

  Stream<std::vector<Row>> watch() const {
    return this->executor_.watchRows(this->spec_.statement(), this->spec_.tables()).map(&SelectQuery::readAll);
  }
  Stream<std::optional<Row>> watchSingleOrNull() const {
    return this->executor_.watchRows(this->spec_.statement(), this->spec_.tables()).map(&SelectQuery::readSingleOrNull);
  }

 private:
  static std::vector<Row> readAll(const std::vector<QueryRow>& rows) {
    std::vector<Row> result;
    result.reserve(rows.size());
    for (const QueryRow& row : rows) result.push_back(T::read(row, QString()));
    return result;
  }
  static std::optional<Row> readSingleOrNull(const std::vector<QueryRow>& rows) {
    checkSingleRow(rows.size(), true);
    if (rows.empty()) return std::nullopt;
    return T::read(rows.front(), QString());
  }

  static Task<std::vector<Row>> fetch(DatabaseExecutor executor, SqlStatement statement) {
    Task<std::vector<QueryRow>> selecting = executor.selectRows(std::move(statement));
    const std::vector<QueryRow> rows = co_await std::move(selecting);
    co_return readAll(rows);
  }
  static Task<Row> fetchSingle(DatabaseExecutor executor, SqlStatement statement) {
    Task<std::vector<QueryRow>> selecting = executor.selectRows(std::move(statement));
    const std::vector<QueryRow> rows = co_await std::move(selecting);
    checkSingleRow(rows.size(), false);
    co_return T::read(rows.front(), QString());
  }
  static Task<std::optional<Row>> fetchSingleOrNull(DatabaseExecutor executor, SqlStatement statement) {
    Task<std::vector<QueryRow>> selecting = executor.selectRows(std::move(statement));
    const std::vector<QueryRow> rows = co_await std::move(selecting);
    co_return readSingleOrNull(rows);
  }
};

template <class T>
SelectQuery<T> DatabaseExecutor::select(const T&) const {
  return SelectQuery<T>(*this);
}

}  // namespace morvado
