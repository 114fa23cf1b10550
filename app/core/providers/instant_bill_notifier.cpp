#include "core/providers/instant_bill_notifier.h"

namespace morvado {

InstantBillNotifier::InstantBillNotifier(std::shared_ptr<Preferences> preferences)
    : StateNotifier<bool>(true), preferences_(std::move(preferences)) {
  spawn(loadStored(this, lifetimeWatch()));
}

Task<void> InstantBillNotifier::loadStored(InstantBillNotifier* self, LifetimeWatch alive) {
  auto preferences = self->preferences_;
  co_await preferences->load();
  if (!alive.alive()) co_return;
  self->setState(preferences->getBool(QString::fromLatin1(kKey)).value_or(true));
}

Task<void> InstantBillNotifier::toggle() {
  setState(!state());
  auto preferences = preferences_;
  auto alive = lifetimeWatch();
  co_await preferences->load();
  if (!alive.alive()) co_return;
  if (!co_await preferences->setBool(QString::fromLatin1(kKey), state())) {
    throw std::runtime_error("Could not save instant bill mode");
  }
}

}  // namespace morvado
