// The dining table the register bills, or none for counter billing. The id is
// kept under billing_selected_table_id and restored after a restart only while
// table management is on; with table auto-status on, picking a table marks it
// occupied and frees the one picked before.
//
//   co_await container.notifier(selectedBillingTableIdProvider)->select(QStringLiteral("t2"));
//   std::optional<DiningTable> table = container.read(selectedBillingTableProvider);
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/provider.h"
#include "core/providers/provider_container.h"
#include "core/providers/state_notifier.h"
#include "core/utils/task.h"
#include "features/kitchen/data/dining_table.h"
#include "features/kitchen/data/dining_tables_notifier.h"

#include <QString>

#include <memory>
#include <optional>

namespace morvado {

inline constexpr char kSelectedBillingTableKey[] = "billing_selected_table_id";

class SelectedBillingTableNotifier : public StateNotifier<std::optional<QString>> {
 public:
  // The container gives the table settings and the dining tables holder.
  SelectedBillingTableNotifier(ProviderContainer& container, std::shared_ptr<Preferences> preferences);

  // Shows the new table at once, then stores it (none removes the key), then
  // updates the occupied marks. A failed write throws.
  Task<void> select(std::optional<QString> tableId);

 private:
  static Task<void> load(SelectedBillingTableNotifier* self, LifetimeWatch alive);
  static Task<void> apply(SelectedBillingTableNotifier* self, LifetimeWatch alive, std::optional<QString> previous,
                          std::optional<QString> tableId);

  ProviderContainer& container_;
  std::shared_ptr<Preferences> preferences_;
  bool selected_ = false;  // a select() made before the stored id arrived wins
};

extern const StateNotifierProvider<SelectedBillingTableNotifier> selectedBillingTableIdProvider;

// The selected table in the current list; none for counter billing or an unknown id.
extern const Provider<std::optional<DiningTable>> selectedBillingTableProvider;

}  // namespace morvado
