/*
 * Collects changed row ids by table until there are too many to keep. A table goes from no entry
 * to a set of ids to an empty optional, and never back: add() and merge() both keep to that order,
 * and knownRows() tells the three states apart.
 */
#include "core/database/changed_rows.h"

namespace morvado {

namespace {

const std::set<std::int64_t> kNoRows;

}  // namespace

void ChangedRows::add(const QString& table, std::int64_t id) {
  std::optional<std::set<std::int64_t>>& rows = tables_.try_emplace(table, std::in_place).first->second;
  if (!rows) return;
  rows->insert(id);
  // The 513th distinct id drops the set; a repeated id does not count.
  if (rows->size() > kMostRowsKept) rows.reset();
}

void ChangedRows::merge(const ChangedRows& other) {
  lost_ = lost_ || other.lost_;
  for (const auto& [table, ids] : other.tables_) {
    std::optional<std::set<std::int64_t>>& rows = tables_.try_emplace(table, std::in_place).first->second;
    if (!rows) continue;
    if (!ids) {
      rows.reset();
      continue;
    }
    rows->insert(ids->begin(), ids->end());
    if (rows->size() > kMostRowsKept) rows.reset();
  }
}

const std::set<std::int64_t>* ChangedRows::knownRows(const QString& table) const {
  if (lost_) return nullptr;
  const auto found = tables_.find(table);
  if (found == tables_.end()) return &kNoRows;
  return found->second ? &*found->second : nullptr;
}

}  // namespace morvado
