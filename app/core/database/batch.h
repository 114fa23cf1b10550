// Batch: inserts and updates gathered on the UI thread and written by the
// worker as one unit (a transaction, or a savepoint inside one), in one hand-off.
// Each record is checked as it is added; a refused record fails the whole batch
// before anything is written. A run of inserts into one table with the same
// columns goes as statements of many rows each.
//
//   Task<void> writing = db.batch([&](Batch& batch) { batch.insertAll(db.items(), rows); });
//   co_await std::move(writing);
//   batch.update(db.items(), ItemsCompanion{.stockQty = 4.0}, db.items().id.equals(id));   // watches hear of items
#pragma once

#include "core/database/expression.h"
#include "core/database/sqlite_session.h"
#include "core/database/table_info.h"

#include <functional>
#include <set>
#include <vector>

namespace morvado {

class Batch {
 public:
  template <class T>
  void insert(const T&, const typename T::Companion& record) {
    add(T::tableInfo(), record.columns(), [&record] { return record.toString(); });
  }

  template <class T>
  void insertAll(const T& table, const std::vector<typename T::Companion>& records) {
    for (const auto& record : records) insert(table, record);
  }

  // Writes the present columns of `record` into the rows matching `where`.
  template <class T>
  void update(const T&, const typename T::Companion& record, const Expression& where) {
    addUpdate(T::tableInfo(), record.columns(), [&record] { return record.toString(); }, where);
  }

  const std::vector<SqlStatement>& statements() const { return statements_; }
  std::vector<SqlStatement> takeStatements() { return std::move(statements_); }
  const std::set<QString>& tables() const { return tables_; }

 private:
  void add(const TableInfo& table, PresentColumns record, const std::function<QString()>& recordText);
  void addUpdate(const TableInfo& table, PresentColumns record, const std::function<QString()>& recordText,
                 const Expression& where);
  // The run's single-row statements as one.
  void mergeRun();

  // The inserts of one table and set of columns at the end of statements_, from `first` on.
  struct Run {
    const TableInfo* table = nullptr;
    std::uint64_t mask = 0;
    std::size_t first = 0;
    std::size_t rowsPerStatement = 1;
  };

  std::vector<SqlStatement> statements_;
  std::set<QString> tables_;
  Run run_;
};

}  // namespace morvado
