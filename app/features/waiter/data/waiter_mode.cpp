#include "features/waiter/data/waiter_mode.h"

namespace morvado {

WaiterMode::Flag& WaiterMode::active() {
  static Flag flag;
  return flag;
}

Task<bool> WaiterMode::load(std::shared_ptr<Preferences> preferences) {
  co_await preferences->load();
  bool on = false;
  try {
    on = preferences->getBool(QString::fromLatin1(kKey)).value_or(false);
  } catch (const PreferenceTypeError&) {
    // A stray value of another type is no reason to stop the register.
  }
  active().set(on);
  co_return on;
}

Task<void> WaiterMode::set(std::shared_ptr<Preferences> preferences, bool on) {
  co_await preferences->setBool(QString::fromLatin1(kKey), on);
  active().set(on);
}

}  // namespace morvado
