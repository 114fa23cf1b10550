/*
 * Sets up the preference-backed settings for the kitchen printer and tells whether the network
 * printer set now is the one remembered as silent. That answer comes from comparing two settings,
 * so changing the address alone ends the trust in a silent printer, and setting the old address
 * again restores it.
 */
#include "features/kitchen/data/kitchen_printer_settings.h"

namespace morvado {

const StateNotifierProvider<KitchenPrinterModeNotifier> kitchenPrinterModeProvider{
    "kitchenPrinterModeProvider",
    [](Ref& ref) { return std::make_shared<KitchenPrinterModeNotifier>(ref.read(preferencesProvider)); }};

const StateNotifierProvider<PrefStringNotifier> kitchenPrinterQueueProvider{
    "kitchenPrinterQueueProvider", [](Ref& ref) {
      return std::make_shared<PrefStringNotifier>(QStringLiteral("kitchen_printer_name"), QString(),
                                                  ref.read(preferencesProvider));
    }};

const StateNotifierProvider<PrefStringNotifier> kitchenPrinterAddressProvider{
    "kitchenPrinterAddressProvider", [](Ref& ref) {
      return std::make_shared<PrefStringNotifier>(QStringLiteral("kitchen_printer_host"), QString(),
                                                  ref.read(preferencesProvider));
    }};

const StateNotifierProvider<PrefStringNotifier> kitchenPrinterSilentHostProvider{
    "kitchenPrinterSilentHostProvider", [](Ref& ref) {
      return std::make_shared<PrefStringNotifier>(QStringLiteral("kitchen_printer_silent_host"), QString(),
                                                  ref.read(preferencesProvider));
    }};

bool kitchenPrinterIsSilent(ProviderContainer& container) {
  const QString silent = container.read(kitchenPrinterSilentHostProvider);
  // The empty check keeps two empty settings from counting as a silent printer. Only the address
  // is trimmed here, so the silent address must be stored without blanks around it to match.
  return !silent.isEmpty() && silent == container.read(kitchenPrinterAddressProvider).trimmed();
}

}  // namespace morvado
