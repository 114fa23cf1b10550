/*
 * Keeps a boolean in memory and in the preferences. Construction starts a read that replaces the
 * default; toggle flips the state and returns the task that writes it.
 */
#include "core/providers/pref_toggle_notifier.h"

#include <stdexcept>

namespace morvado {

PrefToggleNotifier::PrefToggleNotifier(QString key, bool defaultValue, QString what,
                                       std::shared_ptr<Preferences> preferences)
    : StateNotifier<bool>(defaultValue),
      key_(std::move(key)),
      defaultValue_(defaultValue),
      what_(std::move(what)),
      preferences_(std::move(preferences)) {
  spawn(loadStored(this, lifetimeWatch()));
}

Task<void> PrefToggleNotifier::loadStored(PrefToggleNotifier* self, LifetimeWatch alive) {
  // This copy keeps the store alive across the await even if the notifier goes.
  auto preferences = self->preferences_;
  co_await preferences->load();
  if (!alive.alive()) co_return;
  self->setState(preferences->getBool(self->key_).value_or(self->defaultValue_));
}

Task<void> PrefToggleNotifier::toggle() {
  setState(!state());
  // toggle is no coroutine itself, so the flip happens during the call, whatever becomes of the
  // task.
  return storeCurrent(this, lifetimeWatch());
}

Task<void> PrefToggleNotifier::storeCurrent(PrefToggleNotifier* self, LifetimeWatch alive) {
  auto preferences = self->preferences_;
  co_await preferences->load();
  // A notifier gone by now ends the task without a write and without an error.
  if (!alive.alive()) co_return;
  // The notifier may be gone when the write fails.
  const std::string failure = "Could not save " + self->what_.toStdString();
  if (!co_await preferences->setBool(self->key_, self->state())) throw std::runtime_error(failure);
}

}  // namespace morvado
