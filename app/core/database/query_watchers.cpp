/*
 * Holds a rerun callback per watcher under the id that add returned, and calls those whose table
 * set shares a name with the changed tables, in order of registration.
 */
#include "core/database/query_watchers.h"

#include <algorithm>
#include <vector>

namespace morvado {

int QueryWatchers::add(std::set<QString> tables, std::function<void()> rerun) {
  const int id = nextId_++;
  watchers_.emplace(id, Watcher{std::move(tables), std::move(rerun)});
  return id;
}

void QueryWatchers::remove(int id) { watchers_.erase(id); }

void QueryWatchers::tablesUpdated(const std::set<QString>& tables) {
  if (tables.empty()) return;
  // A rerun may add or remove watchers; decide first who is told.
  std::vector<std::function<void()>> told;
  for (const auto& [id, watcher] : watchers_) {
    const bool reads = std::any_of(tables.begin(), tables.end(),
                                   [&watcher](const QString& table) { return watcher.tables.count(table) > 0; });
    // Copied, so a rerun may remove its own watcher while it runs.
    if (reads) told.push_back(watcher.rerun);
  }
  for (const auto& rerun : told) rerun();
}

}  // namespace morvado
