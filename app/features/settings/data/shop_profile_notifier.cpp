/*
 * Loads the shop profile once and then writes changes to it in strict turns. lastTurn_ is the tail
 * of a chain: the load holds the first turn, and each save swaps in its own completer and waits
 * for the one it took out. A save builds its profile only when its turn comes, so it starts from
 * what the previous one left in the state. Each path must complete its turn, or later saves would
 * wait forever.
 */
#include "features/settings/data/shop_profile_notifier.h"

#include "core/logging/app_log.h"
#include "features/settings/data/shop_profile_preferences.h"

#include <stdexcept>
#include <utility>

namespace morvado {

ShopProfileNotifier::ShopProfileNotifier(std::shared_ptr<Preferences> preferences)
    : StateNotifier<ShopProfile>(ShopProfile{}), preferences_(std::move(preferences)) {
  spawn(loadProfile(this, lifetimeWatch(), lastTurn_));
}

Task<void> ShopProfileNotifier::loaded() { return loaded_.task(); }

// self may be destroyed during a co_await, so afterwards it is touched only when alive says it
// still exists.
Task<void> ShopProfileNotifier::loadProfile(ShopProfileNotifier* self, LifetimeWatch alive, Completer<void> done) {
  auto preferences = self->preferences_;
  std::exception_ptr failure;
  try {
    co_await preferences->load();
    if (alive.alive()) {
      QStringList unreadable;
      self->setState(readShopProfile(*preferences, &unreadable));
      self->unreadableKeys_ = unreadable;
      if (!unreadable.isEmpty()) {
        AppLog::w(QStringLiteral("The shop profile keys ") + unreadable.join(QStringLiteral(", ")) +
                  QStringLiteral(" hold values of another type; they show their defaults until the profile is saved"));
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && alive.alive()) {
    self->loadFailed_ = true;
    AppLog::w(QStringLiteral("The shop profile could not be read; it is shown with its defaults and not saved"),
              failure);
  }
  // Completed after a failed read too, and when the notifier is gone, so that waiting saves go on.
  done.complete();
  if (alive.alive()) self->loaded_.complete();
}

Task<void> ShopProfileNotifier::saveProfile(ShopProfile profile) {
  // state() is captured at the call, before any waiting, so the profile must have been built from
  // the state of that moment.
  return save(this, lifetimeWatch(), [profile = std::move(profile), editedFrom = state()](const ShopProfile& latest) {
    return mergeProfileEdit(latest, profile, editedFrom);
  });
}

// With the flag off, quick taps to on and back to off end at off; through saveProfile the second
// tap would equal the captured state and count as no change.
Task<void> ShopProfileNotifier::saveChanges(ShopProfile::Changes changes) {
  return save(this, lifetimeWatch(),
              [changes = std::move(changes)](const ShopProfile& latest) { return latest.copyWith(changes); });
}

Task<void> ShopProfileNotifier::save(ShopProfileNotifier* self, LifetimeWatch alive, ProfileEdit edit) {
  Completer<void> turn;
  Completer<void> before = std::exchange(self->lastTurn_, turn);
  co_await before.task();
  if (!alive.alive()) {
    turn.complete();
    co_return;
  }
  std::exception_ptr failure;
  try {
    // Writing the defaults shown after a failed read would overwrite the stored profile.
    if (self->loadFailed_) throw std::runtime_error("The stored shop profile could not be read, so it was not changed");
    const ShopProfile merged = edit(self->state());
    auto preferences = self->preferences_;
    for (const ShopProfileEntry& entry : shopProfileEntries(merged)) {
      bool written = false;
      if (entry.value) {
        written = co_await preferences->set(entry.key, *entry.value);
      } else {
        written = co_await preferences->remove(entry.key);
      }
      // A write that reports false ends the save just as one that throws.
      if (!written) throw std::runtime_error("The shop profile could not be saved");
    }
    if (alive.alive()) self->setState(merged);
  } catch (...) {
    failure = std::current_exception();
  }
  // Comes before the rethrow, so a failed save still lets the next one run.
  turn.complete();
  if (failure) std::rethrow_exception(failure);
}

const StateNotifierProvider<ShopProfileNotifier> shopProfileProvider{
    "shopProfileProvider",
    [](Ref& ref) { return std::make_shared<ShopProfileNotifier>(ref.read(preferencesProvider)); }};

}  // namespace morvado
