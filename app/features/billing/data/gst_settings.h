// The GST settings: invoicing on or off, the head of invoice numbers, and the
// shop's state code for when the shop has no valid GSTIN.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/pref_notifiers.h"

#include <memory>

namespace morvado {

// Invoice numbers, the customer's GSTIN and the place of supply on bills; credit-note numbers on returns.
inline const StateNotifierProvider<PrefBoolNotifier> gstInvoicingEnabledProvider{
    "gstInvoicingEnabledProvider", [](Ref& ref) {
      return std::make_shared<PrefBoolNotifier>(QStringLiteral("gst_invoicing_enabled"), false,
                                                ref.read(preferencesProvider));
    }};

inline const StateNotifierProvider<PrefStringNotifier> gstInvoicePrefixProvider{
    "gstInvoicePrefixProvider", [](Ref& ref) {
      return std::make_shared<PrefStringNotifier>(QStringLiteral("gst_invoice_prefix"), QStringLiteral("INV"),
                                                  ref.read(preferencesProvider));
    }};

inline const StateNotifierProvider<PrefStringNotifier> gstShopStateProvider{
    "gstShopStateProvider", [](Ref& ref) {
      return std::make_shared<PrefStringNotifier>(QStringLiteral("gst_shop_state"), QString(),
                                                  ref.read(preferencesProvider));
    }};

}  // namespace morvado
