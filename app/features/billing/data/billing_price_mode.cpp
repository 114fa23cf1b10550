/*
 * Keeps the current price mode in memory and mirrors it to preferences. Construction spawns a read
 * that replaces the initial retail value, while setMode publishes the new mode first and writes it
 * afterwards. Both paths meet in modeSet_, which keeps a late read from undoing a choice made
 * while it was running. An exception from the read or the write is logged and goes no further.
 */
#include "features/billing/data/billing_price_mode.h"

#include "core/logging/app_log.h"

#include <utility>

namespace morvado {

BillingPriceModeNotifier::BillingPriceModeNotifier(std::shared_ptr<Preferences> preferences)
    : StateNotifier(BillingPriceMode::retail), preferences_(std::move(preferences)) {
  spawn(load(this, lifetimeWatch()));
}

Task<void> BillingPriceModeNotifier::load(BillingPriceModeNotifier* self, LifetimeWatch alive) {
  // Copied before the first suspension, so the read holds its own reference even if the notifier
  // goes away meanwhile.
  auto preferences = self->preferences_;
  BillingPriceMode mode = BillingPriceMode::retail;
  try {
    co_await preferences->load();
    const QString stored = preferences->getString(QString::fromLatin1(kBillingPriceModeKey)).value_or(QString());
    mode = valueNamed(stored, kBillingPriceModeNames, BillingPriceMode::retail);
  } catch (...) {
    AppLog::w(QStringLiteral("The price mode could not be read; billing uses retail prices"), std::current_exception());
  }
  // self is a raw pointer, so alive has to be tested before modeSet_ or setState is touched.
  if (alive.alive() && !self->modeSet_) self->setState(mode);
}

Task<void> BillingPriceModeNotifier::setMode(BillingPriceMode mode) {
  modeSet_ = true;
  setState(mode);
  return store(preferences_, mode);
}

Task<void> BillingPriceModeNotifier::store(std::shared_ptr<Preferences> preferences, BillingPriceMode mode) {
  try {
    if (!co_await preferences->setString(QString::fromLatin1(kBillingPriceModeKey),
                                         nameOf(mode, kBillingPriceModeNames))) {
      AppLog::w(QStringLiteral("The price mode could not be stored; it applies until the register closes"));
    }
  } catch (...) {
    AppLog::w(QStringLiteral("The price mode could not be stored"), std::current_exception());
  }
}

const StateNotifierProvider<BillingPriceModeNotifier> billingPriceModeProvider{
    "billingPriceModeProvider",
    [](Ref& ref) { return std::make_shared<BillingPriceModeNotifier>(ref.read(preferencesProvider)); }};

}  // namespace morvado
