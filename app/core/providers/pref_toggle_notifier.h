// PrefToggleNotifier: an on/off setting under one preference key that screens
// flip with toggle(). Unlike the generic holders of pref_notifiers.h, a toggle
// made before the stored value arrives is overwritten by it, and a failed
// write reaches the caller ("Could not save <what>").
//
//   class InstantBillNotifier : public PrefToggleNotifier { ... };
//   co_await container.notifier(instantBillProvider)->toggle();
#pragma once

#include "core/providers/state_notifier.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"

#include <QString>

#include <memory>

namespace morvado {

class PrefToggleNotifier : public StateNotifier<bool> {
 public:
  // `what` names the setting in the error of a failed write ("instant bill mode").
  PrefToggleNotifier(QString key, bool defaultValue, QString what, std::shared_ptr<Preferences> preferences);

  // Flips the state at once, then stores the state current when the store is ready.
  Task<void> toggle();

 private:
  static Task<void> loadStored(PrefToggleNotifier* self, LifetimeWatch alive);
  static Task<void> storeCurrent(PrefToggleNotifier* self, LifetimeWatch alive);

  QString key_;
  bool defaultValue_;
  QString what_;
  std::shared_ptr<Preferences> preferences_;
};

}  // namespace morvado
