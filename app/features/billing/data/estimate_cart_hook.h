// An estimate as the cart it fills (loadQuotationIntoCart). Estimates belong to
// quotations, above billing, which supplies this hook
// (features/quotations/data/quotation_billing_hooks.cpp).
//
//   std::optional<EstimateCart> estimate = co_await container.read(estimateCartHookProvider).cartOf(quotationId);
#pragma once

#include "core/providers/provider.h"
#include "core/utils/task.h"
#include "domain/money.h"
#include "features/billing/data/cart_item.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace morvado {

struct EstimateCart {
  std::vector<CartItem> lines;  // the estimate's lines still in the catalogue, and its typed lines
  Money discount;               // what the estimate took off its lines as a whole
  std::optional<std::int64_t> customerId;
  std::optional<QString> customerName;
  std::optional<QString> customerPhone;
};

struct EstimateCartHook {
  // None when the estimate is gone or was converted already.
  std::function<Task<std::optional<EstimateCart>>(std::int64_t quotationId)> cartOf;
};

extern const Provider<EstimateCartHook> estimateCartHookProvider;

}  // namespace morvado
