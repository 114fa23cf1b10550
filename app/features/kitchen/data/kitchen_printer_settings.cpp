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

}  // namespace morvado
