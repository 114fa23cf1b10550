/*
 * Keeps the two switches in memory and backs them with stored preferences. The notifier starts
 * with both on and reads the stored values in the background; a setter changes the state first and
 * writes afterwards. The flags stockAlertsSet_ and popupsSet_ link the two paths: a setter raises
 * its flag, and the load then leaves that switch alone.
 */
#include "features/notifications/data/notification_prefs.h"

#include "core/logging/app_log.h"

namespace morvado {

namespace {

// A missing key, or one holding another type, counts as on.
bool storedOrOn(const Preferences& preferences, const char* key) {
  try {
    return preferences.getBool(QString::fromLatin1(key)).value_or(true);
  } catch (const PreferenceTypeError&) {
    return true;
  }
}

}  // namespace

NotificationPrefsNotifier::NotificationPrefsNotifier(std::shared_ptr<Preferences> preferences)
    : StateNotifier<NotificationPrefs>(NotificationPrefs{}), preferences_(std::move(preferences)) {
  spawn(loadStored(this, lifetimeWatch()));
}

Task<void> NotificationPrefsNotifier::loadStored(NotificationPrefsNotifier* self, LifetimeWatch alive) {
  // This copy keeps the preferences alive through the wait, during which the notifier may be
  // destroyed.
  auto preferences = self->preferences_;
  try {
    co_await preferences->load();
  } catch (...) {
    co_return;  // the defaults stay
  }
  // Nothing of self may be touched after the wait until this check has passed.
  if (!alive.alive()) co_return;
  NotificationPrefs::Changes read;
  // A field left empty keeps the current value in copyWith. If pop-ups were switched off during
  // the load, only stockAlerts is taken from storage.
  if (!self->stockAlertsSet_) read.stockAlerts = storedOrOn(*preferences, kNotifStockAlertsKey);
  if (!self->popupsSet_) read.popups = storedOrOn(*preferences, kNotifPopupsKey);
  self->setState(self->state().copyWith(read));
}

Task<void> NotificationPrefsNotifier::setStockAlerts(bool value) {
  stockAlertsSet_ = true;
  setState(state().copyWith({.stockAlerts = value}));
  // store is static and takes its arguments by value, so the write does not depend on the notifier
  // living on.
  return store(preferences_, QString::fromLatin1(kNotifStockAlertsKey), value);
}

Task<void> NotificationPrefsNotifier::setPopups(bool value) {
  popupsSet_ = true;
  setState(state().copyWith({.popups = value}));
  return store(preferences_, QString::fromLatin1(kNotifPopupsKey), value);
}

Task<void> NotificationPrefsNotifier::store(std::shared_ptr<Preferences> preferences, QString key, bool value) {
  co_await preferences->load();
  // The new value stays shown for this run.
  if (!co_await preferences->setBool(key, value)) AppLog::w(QStringLiteral("Could not save ") + key);
}

const StateNotifierProvider<NotificationPrefsNotifier> notificationPrefsProvider{
    "notificationPrefsProvider",
    [](Ref& ref) { return std::make_shared<NotificationPrefsNotifier>(ref.read(preferencesProvider)); }};

}  // namespace morvado
