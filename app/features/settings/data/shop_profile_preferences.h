// How the shop profile is kept in the preferences: the `shop_` keys and
// `quick_checkout_mode`, one per field, in the order they are saved.
#pragma once

#include "core/utils/preferences.h"
#include "features/settings/data/shop_profile.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace morvado {

// One key of a saved profile; no value means the key is removed.
struct ShopProfileEntry {
  QString key;
  std::optional<Preferences::Value> value;

  bool operator==(const ShopProfileEntry&) const = default;
};

// The profile in the loaded store; a missing key gives its default, and so does a
// key holding a value of another type, which is added to `unreadable` when given.
ShopProfile readShopProfile(const Preferences& preferences, QStringList* unreadable = nullptr);

// Every field as it is stored, in saving order.
std::vector<ShopProfileEntry> shopProfileEntries(const ShopProfile& profile);

}  // namespace morvado
