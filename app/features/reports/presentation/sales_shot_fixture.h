// The month of sales the dashboard, report and GST pictures of build/tools/shot
// are drawn over: a small shop's catalogue in three categories, a few items
// running low, and a month of bills (cash, card and UPI, with and without GST,
// one voided, one modified, the oldest archived, most of them at dining tables with
// their kitchen tickets) ending a few minutes ago.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <functional>

namespace morvado {

Task<void> seedSalesShot(ProviderContainer& container);
// Awaits round trips to the database until `shown` holds (after the seed and whatever the screen must reload).
Task<void> waitUntilSalesShotShows(ProviderContainer& container, std::function<bool()> shown);

}  // namespace morvado
