/*
 * Holds the id of the table being billed, shows a change at once and does the slower work after
 * it. The constructor starts a load of the stored id, while select sets the state, writes the key
 * and then updates the occupied marks. Both coroutines are static and carry lifetime watches,
 * since the notifier or its container may be gone when an await returns. A selection made during
 * the load takes precedence over the stored id.
 */
#include "features/kitchen/data/selected_billing_table_notifier.h"

#include "core/logging/app_log.h"
#include "features/settings/data/table_management_settings.h"

#include <stdexcept>
#include <utility>

namespace morvado {

SelectedBillingTableNotifier::SelectedBillingTableNotifier(ProviderContainer& container,
                                                           std::shared_ptr<Preferences> preferences)
    : StateNotifier(std::nullopt), container_(container), preferences_(std::move(preferences)) {
  spawn(load(this, lifetimeWatch()));
}

Task<void> SelectedBillingTableNotifier::load(SelectedBillingTableNotifier* self, LifetimeWatch alive) {
  auto preferences = self->preferences_;
  const LifetimeWatch containerAlive = self->container_.watch();
  try {
    co_await preferences->load();
    // The watches are tested before self is used; reading selected_ first would touch a notifier
    // that may no longer exist.
    if (!alive.alive() || !containerAlive.alive() || self->selected_) co_return;
    // The setting is read from the store itself: its holder may not have loaded yet.
    const QString managementKey = self->container_.notifier(tableManagementEnabledProvider)->key();
    if (!preferences->getBool(managementKey).value_or(false)) co_return;
    if (std::optional<QString> stored = preferences->getString(QString::fromLatin1(kSelectedBillingTableKey))) {
      self->setState(std::move(stored));
    }
  } catch (...) {
    // The load is spawned with nobody waiting for it, so its failure is logged here and the state
    // stays at none.
    AppLog::w(QStringLiteral("The register's table could not be read; billing starts at the counter"),
              std::current_exception());
  }
}

// Not a coroutine itself: the flag and the new state are set during the call, before any waiting.
// The flag goes first so that a load still under way cannot overwrite this choice.
Task<void> SelectedBillingTableNotifier::select(std::optional<QString> tableId) {
  selected_ = true;
  // Taken before setState replaces it, as apply needs it to free the old table.
  std::optional<QString> previous = state();
  setState(tableId);
  return apply(this, lifetimeWatch(), std::move(previous), std::move(tableId));
}

Task<void> SelectedBillingTableNotifier::apply(SelectedBillingTableNotifier* self, LifetimeWatch alive,
                                               std::optional<QString> previous, std::optional<QString> tableId) {
  auto preferences = self->preferences_;
  const LifetimeWatch containerAlive = self->container_.watch();
  const QString key = QString::fromLatin1(kSelectedBillingTableKey);
  const bool written = tableId ? co_await preferences->setString(key, *tableId) : co_await preferences->remove(key);
  // The shown table is not set back on a failed write, and the occupied marks stay untouched.
  if (!written) throw std::runtime_error("The register's table could not be saved.");
  // The choice is stored by now; only the marks are skipped when the notifier or container is
  // gone.
  if (!alive.alive() || !containerAlive.alive()) co_return;
  ProviderContainer& container = self->container_;
  if (!container.read(tableManagementVisibleProvider) || !container.read(tableAutoStatusProvider)) co_return;
  std::shared_ptr<DiningTablesNotifier> tables = container.notifier(diningTablesProvider);
  // Picking the same table again must not free it: from t2 to t2 only the occupied mark is set,
  // from t1 to t2 t1 is freed first.
  if (previous && previous != tableId) co_await tables->setOccupied(*previous, false);
  if (tableId) co_await tables->setOccupied(*tableId, true);
}

const StateNotifierProvider<SelectedBillingTableNotifier> selectedBillingTableIdProvider{
    "selectedBillingTableIdProvider", [](Ref& ref) {
      return std::make_shared<SelectedBillingTableNotifier>(ref.container(), ref.read(preferencesProvider));
    }};

// Watches the id and the list, so a table that is edited or removed shows here without a new
// selection.
const Provider<std::optional<DiningTable>> selectedBillingTableProvider{
    "selectedBillingTableProvider", [](Ref& ref) -> std::optional<DiningTable> {
      const std::optional<QString>& id = ref.watch(selectedBillingTableIdProvider);
      if (!id) return std::nullopt;
      for (const DiningTable& table : ref.watch(diningTablesProvider)) {
        if (table.id == *id) return table;
      }
      return std::nullopt;
    }};

}  // namespace morvado
