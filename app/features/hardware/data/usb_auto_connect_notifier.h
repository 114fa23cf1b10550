// Whether the saved USB printer is reconnected by itself. Switching it on tries
// at once; switching it off leaves a connected printer connected.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/provider_container.h"
#include "features/settings/data/setting_notifier.h"

#include <memory>

namespace morvado {

class UsbAutoConnectNotifier : public SettingNotifier<bool> {
 public:
  // The container gives the setter the printer status holder.
  UsbAutoConnectNotifier(ProviderContainer& container, std::shared_ptr<Preferences> preferences)
      : SettingNotifier(QStringLiteral("usb_auto_connect_enabled"), true, std::move(preferences)),
        container_(container) {}

  // A failed write or connect attempt still leaves the state at `enabled`.
  Task<void> setEnabled(bool enabled);

 private:
  static Task<void> switchTo(UsbAutoConnectNotifier* self, LifetimeWatch alive, bool enabled);

  ProviderContainer& container_;
};

extern const StateNotifierProvider<UsbAutoConnectNotifier> usbAutoConnectProvider;

}  // namespace morvado
