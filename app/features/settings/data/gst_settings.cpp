/*
 * Provides three GST settings, each a separate holder with its own preference key and default.
 * None of them reads another, so turning invoicing off leaves the prefix and the state code as
 * they are.
 */
#include "features/settings/data/gst_settings.h"

namespace morvado {

const StateNotifierProvider<PrefBoolNotifier> gstInvoicingEnabledProvider{
    "gstInvoicingEnabledProvider", [](Ref& ref) {
      // Off by default: a shop has to turn GST invoicing on.
      return std::make_shared<PrefBoolNotifier>(QStringLiteral("gst_invoicing_enabled"), false,
                                                ref.read(preferencesProvider));
    }};

const StateNotifierProvider<PrefStringNotifier> gstInvoicePrefixProvider{
    "gstInvoicePrefixProvider", [](Ref& ref) {
      // The key is what ties this to the saved prefix; under another key the holder would start
      // from "INV" again.
      return std::make_shared<PrefStringNotifier>(QStringLiteral("gst_invoice_prefix"), QStringLiteral("INV"),
                                                  ref.read(preferencesProvider));
    }};

const StateNotifierProvider<PrefStringNotifier> gstShopStateProvider{
    "gstShopStateProvider", [](Ref& ref) {
      return std::make_shared<PrefStringNotifier>(QStringLiteral("gst_shop_state"), QString(),
                                                  ref.read(preferencesProvider));
    }};

}  // namespace morvado
