/*
 * Reads each printing setting from the store on every call, through helpers that replace missing
 * or mistyped values with a default.
 */
#include "features/hardware/data/print_preferences.h"

#include "features/hardware/data/paper_geometry.h"

#include <limits>

namespace morvado {

namespace {

template <class T>
T storedOr(const Preferences& store, const char* key, T fallback) {
  try {
    return store.get<T>(QString::fromLatin1(key)).value_or(fallback);
  } catch (const PreferenceTypeError&) {
    return fallback;
  }
}

int storedInt(const Preferences& store, const char* key, int fallback) {
  const qint64 stored = storedOr<qint64>(store, key, fallback);
  // Checked at 64 bits before narrowing: 4294967376 would otherwise wrap to 80 and pass for a real
  // width.
  if (stored < std::numeric_limits<int>::min() || stored > std::numeric_limits<int>::max()) return fallback;
  return static_cast<int>(stored);
}

}  // namespace

int paperWidthMmFromPrefs(const Preferences& store) { return storedInt(store, "paper_width_mm", 80); }

int paperWidthPxFromPrefs(const Preferences& store) { return paperMmToPixels(paperWidthMmFromPrefs(store)); }

bool autoCutFromPrefs(const Preferences& store) { return storedOr(store, "receipt_auto_cut", true); }

int endFeedLinesFromPrefs(const Preferences& store) { return storedInt(store, "receipt_end_feed_lines", 5); }

bool isStrictPrintMode(const Preferences& store) {
  // The fallback is not "raw", so a missing or mistyped mode means strict.
  return storedOr(store, "print_mode", QString()) != QLatin1String("raw");
}

bool usbAutoConnectFromPrefs(const Preferences& store) { return storedOr(store, "usb_auto_connect_enabled", true); }

}  // namespace morvado
