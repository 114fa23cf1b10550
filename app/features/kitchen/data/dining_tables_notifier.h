// The shop's dining tables, in display order, kept as one JSON array under the
// preference dining_tables_v1. Until the stored list is read the state is
// empty; a shop without a stored list gets "Table 1" to "Table 6".
//
//   co_await container.notifier(diningTablesProvider)->setOccupied("t2", true);
//
// A change waits for the stored list first (so it never writes an empty list
// over it), replaces the state, then writes the whole list; a failed write
// throws after the state has changed.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/state_notifier.h"
#include "core/utils/completer.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"
#include "features/kitchen/data/dining_table.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

inline constexpr char kDiningTablesKey[] = "dining_tables_v1";

class DiningTablesNotifier : public StateNotifier<std::vector<DiningTable>> {
 public:
  explicit DiningTablesNotifier(std::shared_ptr<Preferences> preferences);

  // Every table with that id; an unknown id changes nothing but the list is still written.
  Task<void> setOccupied(QString tableId, bool occupied);
  // Every guest of `fromHost` moves to `toHost`; none makes them stand alone again.
  Task<void> relinkMerged(QString fromHost, std::optional<QString> toHost);

  static std::vector<DiningTable> defaultTables();

 private:
  using Change = std::function<DiningTable(const DiningTable&)>;
  static Task<void> load(DiningTablesNotifier* self, LifetimeWatch alive, Completer<void> done);
  static Task<void> change(DiningTablesNotifier* self, LifetimeWatch alive, Change change);

  std::shared_ptr<Preferences> preferences_;
  Completer<void> loaded_;
};

inline const StateNotifierProvider<DiningTablesNotifier> diningTablesProvider{
    "diningTablesProvider",
    [](Ref& ref) { return std::make_shared<DiningTablesNotifier>(ref.read(preferencesProvider)); }};

}  // namespace morvado
