/*
 * Turns checked records into SQL statements in the order they were added, and folds full runs of
 * like inserts into multi-row statements. add() extends the current run or starts a new one, and
 * mergeRun() replaces the run's statements at the end of the list with a single one. A run that
 * never fills stays as single-row statements.
 */
#include "core/database/batch.h"

#include <algorithm>
#include <iterator>

namespace morvado {

namespace {

// Below the 999 bound values of any SQLite build.
constexpr std::size_t kValuesPerStatement = 999;

}  // namespace

void Batch::add(const TableInfo& table, PresentColumns record, const std::function<QString()>& recordText) {
  table.validateIntegrity(record, true, recordText);
  const std::uint64_t mask = record.mask();
  std::vector<SqlValue> values = record.takeValues();
  if (run_.table != &table || run_.mask != mask) {
    // With 10 bound columns a full run is 999 / 10 = 99 rows, or 990 values. A record without
    // values gets 1, which avoids a division by zero and is never merged.
    run_ = {.table = &table,
            .mask = mask,
            .first = statements_.size(),
            .rowsPerStatement = values.empty() ? 1 : std::max<std::size_t>(1, kValuesPerStatement / values.size())};
  }
  statements_.push_back({table.insertStatement(mask), std::move(values)});
  tables_.insert(table.name());
  if (run_.rowsPerStatement > 1 && statements_.size() - run_.first == run_.rowsPerStatement) mergeRun();
}

void Batch::addUpdate(const TableInfo& table, PresentColumns record, const std::function<QString()>& recordText,
                      const Expression& where) {
  table.validateIntegrity(record, false, recordText);
  // With nothing to set, no statement is added and the table is not listed as written.
  if (record.empty()) return;
  std::vector<SqlValue> values = record.takeValues();
  QString sql = table.updateStatement(record.mask());
  if (!where.empty()) {
    // The condition's placeholders follow the SET ones in the text, so its values go last.
    values.insert(values.end(), where.arguments().begin(), where.arguments().end());
    sql += QStringLiteral(" WHERE ") + where.sql();
  }
  statements_.push_back({std::move(sql), std::move(values)});
  tables_.insert(table.name());
  // The inserts after it start a run of their own.
  run_ = {};
}

void Batch::mergeRun() {
  const auto first = statements_.begin() + static_cast<std::ptrdiff_t>(run_.first);
  std::vector<SqlValue> values;
  values.reserve(first->arguments.size() * run_.rowsPerStatement);
  for (auto statement = first; statement != statements_.end(); ++statement) {
    std::move(statement->arguments.begin(), statement->arguments.end(), std::back_inserter(values));
  }
  statements_.erase(first, statements_.end());
  statements_.push_back(
      {run_.table->insertStatement(run_.mask, static_cast<int>(run_.rowsPerStatement)), std::move(values)});
  // The next run starts after the merged statement, which is therefore not merged again.
  run_.first = statements_.size();
}

}  // namespace morvado
