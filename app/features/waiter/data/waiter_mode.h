// Whether this device runs as a waiter phone of another register. One flag
// for the whole process, kept in the preference `waiter_mode`.
//
//   bool waiter = co_await WaiterMode::load(preferences);
//   subscription_ = WaiterMode::active().addListener([](bool on) { ... });
#pragma once

#include "core/providers/state_notifier.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"

#include <memory>

namespace morvado {

class WaiterMode {
 public:
  static constexpr const char* kKey = "waiter_mode";

  class Flag : public StateNotifier<bool> {
   public:
    Flag() : StateNotifier<bool>(false) {}
    void set(bool on) { setState(on); }
  };

  WaiterMode() = delete;

  // Notifies only when the value changes.
  static Flag& active();
  // Reads the stored flag (absent: off) into active() and returns it.
  static Task<bool> load(std::shared_ptr<Preferences> preferences);
  // Stores the flag, then sets active().
  static Task<void> set(std::shared_ptr<Preferences> preferences, bool on);
};

}  // namespace morvado
