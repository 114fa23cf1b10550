/*
 * Stores the selected table's order a short delay after the cart changes, with one write at a
 * time.
 */
#include "features/kitchen/data/table_order_autosave.h"

#include "core/logging/app_log.h"
#include "core/utils/clock.h"
#include "features/billing/data/billing_controller.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/kitchen/data/table_service.h"

namespace morvado {

TableOrderAutosave::TableOrderAutosave(ProviderContainer& container, const BillingController& cart)
    : container_(container) {
  cart_ = cart.addListener([this](const BillingState&) { changed(); });
}

void TableOrderAutosave::changed() {
  // Changes during the delay share the timer already running and do not push it back, so steady
  // typing cannot put off the write.
  if (armed_ || !container_.read(selectedBillingTableIdProvider)) return;
  armed_ = true;
  timer_ = container_.read(clockProvider)->singleShot(kDelay, [this] { due(); });
}

void TableOrderAutosave::due() {
  armed_ = false;
  if (writing_) {
    // However many timers end during a write, one more write follows and stores the latest cart.
    writeAgain_ = true;
    return;
  }
  spawn(write(this, lifetime_.watch()));
}

Task<void> TableOrderAutosave::write(TableOrderAutosave* self, LifetimeWatch alive) {
  self->writing_ = true;
  std::shared_ptr<TableService> tables = self->container_.read(tableServiceProvider);
  try {
    co_await tables->flushRegister();
  } catch (...) {
    AppLog::w(QStringLiteral("The table's order could not be stored"), std::current_exception());
  }
  // The owner may be gone after the flush, so its flags are not touched before this test.
  if (!alive.alive()) co_return;
  self->writing_ = false;
  if (self->writeAgain_) {
    self->writeAgain_ = false;
    spawn(write(self, alive));
  }
}

}  // namespace morvado
