// The shop's dining tables, in display order, kept as one JSON array under the
// preference dining_tables_v1. Until the stored list is read the state is
// empty; a shop without a stored list gets "Table 1" to "Table 6".
//
//   co_await container.notifier(diningTablesProvider)->addTable(QStringLiteral("Patio"), 4);
//   co_await container.notifier(diningTablesProvider)->setOccupied("t2", true);
//
// A change waits for the stored list first (so it never writes an empty list
// over it), replaces the state, then writes the whole list; a failed write
// throws after the state has changed. A stored list that cannot be read is
// moved aside to dining_tables_v1_unreadable before the first change writes
// the list, never overwritten; until then the six default tables are shown.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/state_notifier.h"
#include "core/utils/clock.h"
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
inline constexpr char kUnreadableDiningTablesKey[] = "dining_tables_v1_unreadable";

class DiningTablesNotifier : public StateNotifier<std::vector<DiningTable>> {
 public:
  DiningTablesNotifier(std::shared_ptr<Preferences> preferences, std::shared_ptr<Clock> clock);

  // A blank name adds nothing; the new table's id is "t" + the epoch milliseconds.
  Task<void> addTable(QString name, std::optional<int> seats);
  // A blank name changes nothing; no seats clears them. Occupied and merge links stay.
  Task<void> updateTable(QString tableId, QString name, std::optional<int> seats);
  // Whether a table may go is the caller's decision (it must have no order).
  Task<void> removeTable(QString tableId);
  // Every table with that id; an unknown id changes nothing but the list is still written.
  Task<void> setOccupied(QString tableId, bool occupied);
  // None makes the table stand alone again.
  Task<void> setMergedInto(QString tableId, std::optional<QString> hostId);
  // Every guest of `fromHost` moves to `toHost`; none makes them stand alone again.
  Task<void> relinkMerged(QString fromHost, std::optional<QString> toHost);

  // Completes once the stored list has been read (or found unreadable).
  Task<void> loaded() const;

  static std::vector<DiningTable> defaultTables();

 private:
  using Change = std::function<std::vector<DiningTable>(const std::vector<DiningTable>&)>;
  static Task<void> load(DiningTablesNotifier* self, LifetimeWatch alive, Completer<void> done);
  static Task<void> change(DiningTablesNotifier* self, LifetimeWatch alive, Change change);
  Task<void> changeEach(std::function<void(DiningTable&)> change);

  std::shared_ptr<Preferences> preferences_;
  std::shared_ptr<Clock> clock_;
  Completer<void> loaded_;
  // The stored text that could not be read, until it has been moved aside.
  std::optional<QString> unreadable_;
};

extern const StateNotifierProvider<DiningTablesNotifier> diningTablesProvider;

}  // namespace morvado
