// The kitchen's part of a table's checkout, written inside the bill's own
// transaction right after the table's held order went: the table's KOTs are
// billed with the bill (kot_tickets). The kitchen stands above billing and
// defines it (features/kitchen/data/kitchen_checkout_hook.cpp). A constant, not
// a provider: the bill writer also runs without a container (posctl, the benchmarks).
#pragma once

#include "core/database/app_database.h"
#include "core/database/database_executor.h"
#include "core/utils/task.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace morvado {

struct CheckoutTableHook {
  Task<void> (*billTableKots)(std::shared_ptr<AppDatabase> database, DatabaseExecutor executor, QString tableId,
                              std::int64_t billId);
};

extern const CheckoutTableHook checkoutTableHook;

}  // namespace morvado
