/*
 * Reads an int setting from the 64-bit number the preferences hold, passing a missing key on as
 * nullopt and refusing a number that int cannot represent.
 */
#include "features/settings/data/setting_notifier.h"

#include <limits>

namespace morvado {

std::optional<int> SettingFormat<int>::read(const Preferences& preferences, const QString& key) {
  const std::optional<qint64> stored = preferences.getInt(key);
  if (!stored) return std::nullopt;
  if (*stored < std::numeric_limits<int>::min() || *stored > std::numeric_limits<int>::max()) {
    throw PreferenceTypeError("Preference " + key.toStdString() + " holds a number out of range");
  }
  return static_cast<int>(*stored);
}

}  // namespace morvado
