// The GST settings: invoicing on or off, the head of invoice numbers, and the
// shop's state code for when the shop has no valid GSTIN.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/pref_notifiers.h"

#include <memory>

namespace morvado {

// Invoice numbers, the customer's GSTIN and the place of supply on bills; credit-note numbers on returns.
extern const StateNotifierProvider<PrefBoolNotifier> gstInvoicingEnabledProvider;

extern const StateNotifierProvider<PrefStringNotifier> gstInvoicePrefixProvider;

extern const StateNotifierProvider<PrefStringNotifier> gstShopStateProvider;

}  // namespace morvado
