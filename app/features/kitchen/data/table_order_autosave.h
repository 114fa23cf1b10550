// The open table's order kept stored as the register's cart changes: written
// at most a second after a change (changes within that second go together),
// so a window closed or a register killed loses nothing of a table. The
// register's cart owns it; writes go through TableService::flushRegister,
// which writes nothing while the cart is not the table's order (a restore, a
// switch or another table operation, a checkout).
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/lifetime.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"

#include <chrono>

namespace morvado {

class BillingController;

class TableOrderAutosave {
 public:
  static constexpr std::chrono::seconds kDelay{1};

  TableOrderAutosave(ProviderContainer& container, const BillingController& cart);

 private:
  void changed();
  void due();
  static Task<void> write(TableOrderAutosave* self, LifetimeWatch alive);

  ProviderContainer& container_;
  Subscription cart_;
  Subscription timer_;
  bool armed_ = false;
  bool writing_ = false;
  bool writeAgain_ = false;  // a change came due while a write ran
  Lifetime lifetime_;
};

}  // namespace morvado
