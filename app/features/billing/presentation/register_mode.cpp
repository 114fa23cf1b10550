/*
 * Gives each billing mode its button and tag text, and reads and writes the register's last mode
 * as a name in the preferences.
 */
#include "features/billing/presentation/register_mode.h"

namespace morvado {

QString billingModeButtonLabel(BillingMode mode) {
  switch (mode) {
    case BillingMode::dashboard:
      return QStringLiteral("Grid");
    case BillingMode::quickEntry:
      return QStringLiteral("Quick");
    case BillingMode::scanner:
      return QStringLiteral("Scan");
  }
  // Reached only by a value outside the enum. Without a default case the compiler can warn when a
  // new mode has no label.
  return {};
}

QString billingModeTag(BillingMode mode) { return billingModeButtonLabel(mode).toUpper(); }

Task<std::optional<BillingMode>> loadBillingMode(std::shared_ptr<Preferences> preferences) {
  co_await preferences->load();
  // The check comes before the read so that "nothing stored" stays apart from "stored but
  // unreadable": the first gives none, the second the dashboard.
  if (!preferences->containsKey(kBillingModeKey)) co_return std::nullopt;
  std::optional<QString> stored;
  try {
    stored = preferences->getString(kBillingModeKey);
  } catch (const PreferenceTypeError&) {
    // Not a name, so no mode: the register starts in the grid.
  }
  co_return valueNamed(stored.value_or(QString()), kBillingModeNames, BillingMode::dashboard);
}

Task<bool> storeBillingMode(std::shared_ptr<Preferences> preferences, BillingMode mode) {
  co_return co_await preferences->setString(kBillingModeKey, nameOf(mode, kBillingModeNames));
}

}  // namespace morvado
