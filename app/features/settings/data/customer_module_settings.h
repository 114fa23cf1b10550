// The customer module: shops that keep no customer records can hide it.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/provider.h"
#include "features/settings/data/setting_notifier.h"

#include <memory>

namespace morvado {

class CustomerModuleNotifier : public EnabledSettingNotifier {
 public:
  explicit CustomerModuleNotifier(std::shared_ptr<Preferences> preferences)
      : EnabledSettingNotifier(QStringLiteral("customer_module_enabled"), true, std::move(preferences)) {}
};

extern const StateNotifierProvider<CustomerModuleNotifier> customerModuleEnabledProvider;

// Whether the customer screens are offered (navigation, tour, "/customers"); follows the setting at once.
extern const Provider<bool> customerModuleVisibleProvider;

}  // namespace morvado
