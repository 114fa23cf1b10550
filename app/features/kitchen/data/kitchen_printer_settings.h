// Where kitchen tickets print: on the bill printer, on another printer queue
// of this computer, on a network printer by its address, or nowhere (the
// kitchen reads them on its display). Stored by name under `kitchen_printer_mode`;
// the queue and the address under `kitchen_printer_name` and `kitchen_printer_host`.
// `kitchen_printer_silent_host` is the address of a printer that never answers
// status, whose test slip a person saw come out: its tickets count as printed
// by the bytes it took.
//
//   spawn(container.notifier(kitchenPrinterModeProvider)->setMode(KitchenPrinterMode::network));
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/pref_notifiers.h"
#include "core/providers/provider_container.h"
#include "features/settings/data/setting_notifier.h"
#include "features/settings/data/stored_enum_names.h"

#include <memory>

namespace morvado {

enum class KitchenPrinterMode { same, system, network, none };

inline constexpr EnumNames<KitchenPrinterMode, 4> kKitchenPrinterModeNames{{{KitchenPrinterMode::same, "same"},
                                                                           {KitchenPrinterMode::system, "system"},
                                                                           {KitchenPrinterMode::network, "network"},
                                                                           {KitchenPrinterMode::none, "none"}}};

template <>
struct SettingFormat<KitchenPrinterMode> {
  static std::optional<KitchenPrinterMode> read(const Preferences& preferences, const QString& key) {
    const std::optional<QString> stored = preferences.getString(key);
    if (!stored) return std::nullopt;
    return valueNamed(*stored, kKitchenPrinterModeNames, KitchenPrinterMode::same);
  }
  static Preferences::Value stored(KitchenPrinterMode mode) {
    return Preferences::Value(nameOf(mode, kKitchenPrinterModeNames));
  }
};

class KitchenPrinterModeNotifier : public SettingNotifier<KitchenPrinterMode> {
 public:
  explicit KitchenPrinterModeNotifier(std::shared_ptr<Preferences> preferences)
      : SettingNotifier(QStringLiteral("kitchen_printer_mode"), KitchenPrinterMode::same, std::move(preferences)) {}

  Task<void> setMode(KitchenPrinterMode mode) { return store(mode); }
};

extern const StateNotifierProvider<KitchenPrinterModeNotifier> kitchenPrinterModeProvider;

extern const StateNotifierProvider<PrefStringNotifier> kitchenPrinterQueueProvider;

extern const StateNotifierProvider<PrefStringNotifier> kitchenPrinterAddressProvider;

extern const StateNotifierProvider<PrefStringNotifier> kitchenPrinterSilentHostProvider;

// The network printer set now never answers status, as its test found.
bool kitchenPrinterIsSilent(ProviderContainer& container);

}  // namespace morvado
