// The one holder of the shop profile. It shows the initial profile until the
// stored one is read, and changes only through saveProfile.
//
//   co_await container.notifier(shopProfileProvider)->saveProfile(profile.copyWith({.shopName = name}));
//   co_await container.notifier(shopProfileProvider)->saveChanges({.pricesIncludeTax = on});
//
// Saves run one at a time, each on the profile the one before it left, so two
// changes started without waiting both end up stored, and of two changes of one
// field the later one is stored. A stored key of another type loads as its
// default and is named (unreadableKeys); the next save stores it again. A
// profile that could not be read at all is never saved over the stored keys:
// saveProfile then fails.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/state_notifier.h"
#include "core/utils/completer.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"
#include "features/settings/data/shop_profile.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace morvado {

class ShopProfileNotifier : public StateNotifier<ShopProfile> {
 public:
  explicit ShopProfileNotifier(std::shared_ptr<Preferences> preferences);

  // Writes every field, then makes the profile the state. The fields it did not
  // change from the state it was built on keep what saves before it stored.
  // Throws when a write fails (the state stays) or the stored profile was unreadable.
  Task<void> saveProfile(ShopProfile profile);
  // Replaces only the fields given, on the profile every save before it left: for a switch or a choice saved at
  // once, where a second tap may come before the first is stored.
  Task<void> saveChanges(ShopProfile::Changes changes);
  // Completes once the stored profile has been read (or could not be), so a
  // form filled after it never shows the initial profile as the shop's.
  Task<void> loaded();
  // The stored keys whose values were of another type when the profile loaded.
  const QStringList& unreadableKeys() const { return unreadableKeys_; }

 private:
  static Task<void> loadProfile(ShopProfileNotifier* self, LifetimeWatch alive, Completer<void> done);
  // The profile a save stores, made from the one the saves before it left.
  using ProfileEdit = std::function<ShopProfile(const ShopProfile& latest)>;
  static Task<void> save(ShopProfileNotifier* self, LifetimeWatch alive, ProfileEdit edit);

  std::shared_ptr<Preferences> preferences_;
  Completer<void> lastTurn_;  // the load, then each save, in order
  Completer<void> loaded_;
  bool loadFailed_ = false;
  QStringList unreadableKeys_;
};

extern const StateNotifierProvider<ShopProfileNotifier> shopProfileProvider;

}  // namespace morvado
