/*
 * Holds the active currency symbol and keeps it in step with the owner's choice or the computer's
 * region. The constructor starts load(), which takes either the saved symbol or the region's; a
 * return to the foreground runs checkAfterResume(), and the paths that follow the region end in
 * applyRegion(). A choice raises choices_, and a coroutine compares that count before and after
 * its reads, so a slow read cannot overwrite a newer choice. After an await, liveness is tested
 * before the notifier is touched again.
 */
#include "core/l10n/currency_notifier.h"

#include "core/l10n/system_currency.h"

#include <QGuiApplication>

#include <stdexcept>

namespace morvado {

namespace {

// Writes one key; a failed write stops what comes after it and reaches the caller.
Task<void> store(std::shared_ptr<Preferences> preferences, QString key, Preferences::Value value) {
  Task<bool> writing = preferences->set(key, std::move(value));
  if (!co_await std::move(writing)) throw std::runtime_error("Could not save the currency setting " + key.toStdString());
}

}  // namespace

CurrencyNotifier::CurrencyNotifier(std::shared_ptr<Preferences> preferences, std::shared_ptr<SystemRegion> region,
                                   std::shared_ptr<StateController<bool>> usesSystemDefault)
    : StateNotifier<QString>(kDefaultCurrencySymbol),
      preferences_(std::move(preferences)),
      region_(std::move(region)),
      usesSystemDefault_(std::move(usesSystemDefault)) {
  // Without a running QGuiApplication there are no foreground changes to hear, and the region is
  // then looked up at construction and on a reset alone.
  if (qGuiApp != nullptr) {
    // The context object of the connection: destroying it disconnects the lambda, which holds a
    // bare this.
    lifecycleHook_ = std::make_unique<QObject>();
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, lifecycleHook_.get(),
                     [this](Qt::ApplicationState state) {
                       if (state == Qt::ApplicationActive) spawn(checkAfterResume(this, lifetimeWatch()));
                     });
  }
  spawn(load(this, lifetimeWatch()));
}

CurrencyNotifier::~CurrencyNotifier() = default;

void CurrencyNotifier::dispose() {
  // Goes first, so that no resume can start a check on a notifier that is being disposed.
  lifecycleHook_.reset();
  StateNotifier<QString>::dispose();
}

Task<void> CurrencyNotifier::setCurrency(QString symbol) {
  const QString chosen = validCurrencySymbol(symbol);
  ++choices_;
  setState(chosen);
  usesSystemDefault_->set(false);
  // From here on the coroutine works with its own copy and the local symbol, so it needs no member
  // once a write has suspended it.
  auto preferences = preferences_;
  co_await store(preferences, QString::fromLatin1(kCurrencyUserOverrideKey), Preferences::Value(true));
  co_await store(preferences, QString::fromLatin1(kSelectedCurrencyKey), Preferences::Value(chosen));
}

Task<void> CurrencyNotifier::resetToSystemDefault() { return reset(this, lifetimeWatch()); }

Task<void> CurrencyNotifier::reset(CurrencyNotifier* self, LifetimeWatch alive) {
  // Raised before the first await, so a load() or resume check still waiting for its read gives
  // way to the reset.
  ++self->choices_;
  self->usesSystemDefault_->set(true);
  co_await store(self->preferences_, QString::fromLatin1(kCurrencyUserOverrideKey), Preferences::Value(false));
  if (!alive.alive()) co_return;
  co_await applySystemCurrency(self, std::move(alive));
}

Task<void> CurrencyNotifier::load(CurrencyNotifier* self, LifetimeWatch alive) {
  // For example, load() notes 0, the owner picks a symbol during the read and the count becomes 1;
  // the test below then leaves that pick alone.
  const int choice = self->choices_;
  auto preferences = self->preferences_;
  co_await preferences->load();
  if (!alive.alive() || self->choices_ != choice) co_return;
  // A missing key counts as no override, so a first start follows the region.
  const bool userOverride = preferences->getBool(QString::fromLatin1(kCurrencyUserOverrideKey)).value_or(false);
  self->usesSystemDefault_->set(!userOverride);
  if (userOverride) {
    self->setState(currencySymbolFromSaved(preferences->getString(QString::fromLatin1(kSelectedCurrencyKey))));
    co_return;
  }
  co_await applySystemCurrency(self, std::move(alive));
}

Task<void> CurrencyNotifier::checkAfterResume(CurrencyNotifier* self, LifetimeWatch alive) {
  if (!self->usesSystemDefault_->state()) co_return;
  const int choice = self->choices_;
  auto preferences = self->preferences_;
  Task<SystemRegionInfo> reading = self->region_->current();
  SystemRegionInfo region = co_await std::move(reading);
  co_await preferences->load();
  if (!alive.alive() || self->choices_ != choice) co_return;
  const QString fingerprint = systemCurrencyFingerprint(region);
  // An unchanged region ends here without a write. On a computer with no saved fingerprint the two
  // differ, and the region is applied.
  if (preferences->getString(QString::fromLatin1(kCurrencySystemFingerprintKey)) == fingerprint) co_return;
  co_await applyRegion(self, std::move(region));
}

Task<void> CurrencyNotifier::applySystemCurrency(CurrencyNotifier* self, LifetimeWatch alive) {
  const int choice = self->choices_;
  Task<SystemRegionInfo> reading = self->region_->current();
  SystemRegionInfo region = co_await std::move(reading);
  if (!alive.alive() || self->choices_ != choice) co_return;
  co_await applyRegion(self, std::move(region));
}

// Runs without awaiting before it touches the notifier, so callers check liveness first.
Task<void> CurrencyNotifier::applyRegion(CurrencyNotifier* self, SystemRegionInfo region) {
  const QString symbol = defaultCurrencySymbolFromSystem(region);
  const QString fingerprint = systemCurrencyFingerprint(region);
  self->setState(symbol);
  auto preferences = self->preferences_;
  // The symbol goes before the fingerprint: if this write fails, store() throws, the old
  // fingerprint stays, and the next resume sees a difference and tries again.
  co_await store(preferences, QString::fromLatin1(kSelectedCurrencyKey), Preferences::Value(symbol));
  co_await store(preferences, QString::fromLatin1(kCurrencySystemFingerprintKey), Preferences::Value(fingerprint));
}

// Starts as true and is corrected by load() once the saved override is known.
const StateProvider<bool> currencyUsesSystemDefaultProvider{"currencyUsesSystemDefaultProvider",
                                                                   [](Ref&) { return true; }};

const StateNotifierProvider<CurrencyNotifier> currencyProvider{
    "currencyProvider", [](Ref& ref) {
      return std::make_shared<CurrencyNotifier>(ref.read(preferencesProvider), ref.read(systemRegionProvider),
                                                ref.notifier(currencyUsesSystemDefaultProvider));
    }};

const StateNotifierProvider<CurrencySymbolTotalOnlyNotifier> currencySymbolTotalOnlyProvider{
    "currencySymbolTotalOnlyProvider",
    [](Ref& ref) { return std::make_shared<CurrencySymbolTotalOnlyNotifier>(ref.read(preferencesProvider)); }};

const Provider<CurrencyFormatter> currencyFormatterProvider{
    "currencyFormatterProvider", [](Ref& ref) {
      return CurrencyFormatter{ref.watch(currencyProvider), ref.watch(currencySymbolTotalOnlyProvider)};
    }};

}  // namespace morvado
