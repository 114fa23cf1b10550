// The KOT of a finished checkout (CheckoutResult::kotItems), when KOTs print on
// checkout and the kitchen output is ready: its number, none when there is
// nothing to print. Throws with the sentence when the kitchen printer did not
// take it (nothing is recorded then, and the bill stays saved).
//
//   std::optional<std::int64_t> kot = co_await printKotForCompletedBill(container, result);
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/billing/data/checkout_result.h"

#include <cstdint>
#include <optional>

namespace morvado {

Task<std::optional<std::int64_t>> printKotForCompletedBill(ProviderContainer& container, CheckoutResult result);

}  // namespace morvado
