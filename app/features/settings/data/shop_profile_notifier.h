// The one holder of the shop profile. It shows the initial profile until the
// stored one is read, and changes only through saveProfile.
//
//   co_await container.notifier(shopProfileProvider)->saveProfile(profile.copyWith({.shopName = name}));
//
// Saves run one at a time, each on the profile the one before it left, so two
// changes started without waiting both end up stored. A profile that could not
// be read is never saved over the stored keys: saveProfile then fails.
#pragma once

#include "core/providers/core_providers.h"
#include "core/providers/state_notifier.h"
#include "core/utils/completer.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"
#include "features/settings/data/shop_profile.h"

#include <memory>

namespace morvado {

class ShopProfileNotifier : public StateNotifier<ShopProfile> {
 public:
  explicit ShopProfileNotifier(std::shared_ptr<Preferences> preferences);

  // Writes every field, then makes the profile the state. The fields it did not
  // change from the state it was built on keep what saves before it stored.
  // Throws when a write fails (the state stays) or the stored profile was unreadable.
  Task<void> saveProfile(ShopProfile profile);
  // Completes once the stored profile has been read (or could not be), so a
  // form filled after it never shows the initial profile as the shop's.
  Task<void> loaded();

 private:
  static Task<void> loadProfile(ShopProfileNotifier* self, LifetimeWatch alive, Completer<void> done);
  static Task<void> save(ShopProfileNotifier* self, LifetimeWatch alive, ShopProfile profile, ShopProfile editedFrom);

  std::shared_ptr<Preferences> preferences_;
  Completer<void> lastTurn_;  // the load, then each save, in order
  Completer<void> loaded_;
  bool loadFailed_ = false;
};

inline const StateNotifierProvider<ShopProfileNotifier> shopProfileProvider{
    "shopProfileProvider",
    [](Ref& ref) { return std::make_shared<ShopProfileNotifier>(ref.read(preferencesProvider)); }};

}  // namespace morvado
