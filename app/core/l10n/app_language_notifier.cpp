/*
 * Starts from the remembered language, or English, then replaces it with the stored one once the
 * preferences have loaded. Both load() and setLanguage() update the remembered value along with
 * the state.
 */
#include "core/l10n/app_language_notifier.h"

#include <stdexcept>

namespace morvado {

LastKnownLanguage& LastKnownLanguage::processWide() {
  static LastKnownLanguage instance;
  return instance;
}

AppLanguageNotifier::AppLanguageNotifier(std::shared_ptr<Preferences> preferences, LastKnownLanguage& lastKnown)
    : StateNotifier<AppLanguage>(lastKnown.value.value_or(AppLanguage::en)),
      preferences_(std::move(preferences)),
      lastKnown_(lastKnown) {
  spawn(load(this, lifetimeWatch()));
}

Task<void> AppLanguageNotifier::load(AppLanguageNotifier* self, LifetimeWatch alive) {
  // A reference of its own keeps the preferences alive if the notifier goes away during the wait.
  auto preferences = self->preferences_;
  co_await preferences->load();
  // `self` is a raw pointer, so it must not be touched after the wait unless the notifier still
  // lives.
  if (!alive.alive()) co_return;
  const AppLanguage stored = AppLanguage::fromCode(preferences->getString(QString::fromLatin1(kAppLanguageKey)));
  self->lastKnown_.value = stored;
  self->setState(stored);
}

Task<void> AppLanguageNotifier::setLanguage(AppLanguage language) {
  if (language == state()) co_return;
  lastKnown_.value = language;
  setState(language);
  auto preferences = preferences_;
  const QString code = language.code();
  // By now the new language is showing and remembered; a failed write does not undo that.
  if (!co_await preferences->setString(QString::fromLatin1(kAppLanguageKey), code)) {
    throw std::runtime_error("Could not save the app language");
  }
}

const StateNotifierProvider<AppLanguageNotifier> appLanguageProvider{
    "appLanguageProvider",
    [](Ref& ref) { return std::make_shared<AppLanguageNotifier>(ref.read(preferencesProvider)); }};

}  // namespace morvado
