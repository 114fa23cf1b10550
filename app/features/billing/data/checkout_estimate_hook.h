// The estimate a bill converts, marked inside the bill's own transaction so one
// estimate never becomes two bills: one converted already is refused
// (CheckoutRefused), one deleted meanwhile leaves the sale standing alone.
// Estimates belong to quotations, above billing, which defines it
// (features/quotations/data/quotation_billing_hooks.cpp). A constant, not a
// provider: the bill writer also runs without a container (posctl, the benchmarks).
#pragma once

#include "core/database/app_database.h"
#include "core/utils/task.h"

#include <cstdint>
#include <memory>

namespace morvado {

struct CheckoutEstimateHook {
  Task<void> (*markBilled)(Transaction tx, std::shared_ptr<AppDatabase> database, std::int64_t quotationId,
                           std::int64_t billId);
};

extern const CheckoutEstimateHook checkoutEstimateHook;

}  // namespace morvado
