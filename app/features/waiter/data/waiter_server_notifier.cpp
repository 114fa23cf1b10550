#include "features/waiter/data/waiter_server_notifier.h"

namespace morvado {

WaiterServerNotifier::WaiterServerNotifier(std::shared_ptr<Preferences> preferences)
    : StateNotifier<WaiterServerState>(WaiterServerState{}), preferences_(std::move(preferences)) {
  spawn(loadEnabled(this, lifetimeWatch()));
}

Task<void> WaiterServerNotifier::loadEnabled(WaiterServerNotifier* self, LifetimeWatch alive) {
  auto preferences = self->preferences_;
  bool enabled = false;
  try {
    co_await preferences->load();
    enabled = preferences->getBool(QString::fromLatin1(kEnabledKey)).value_or(false);
  } catch (...) {
    // An unreadable store or a stray value leaves the server off.
  }
  if (!alive.alive()) co_return;
  WaiterServerState next = self->state();
  next.enabled = enabled;
  self->setState(next);
}

Task<void> WaiterServerNotifier::stop() {
  WaiterServerState next = state();
  next.running = false;
  next.error.reset();
  setState(next);
  co_return;
}

}  // namespace morvado
