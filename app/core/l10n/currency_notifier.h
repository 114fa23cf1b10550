// The currency settings of the register: the active symbol, whether it follows
// the computer's region, and whether amounts other than grand totals go
// without the symbol. Screens watch currencyFormatterProvider:
//
//   const CurrencyFormatter& money = container.read(currencyFormatterProvider);
//   totalLabel->setText(money.format(bill.total, /*isTotal=*/true));
//   co_await container.notifier(currencyProvider)->setCurrency("₹");   // a manual choice
//
// Until the owner picks a symbol, it is derived from the region at every start
// and again whenever the app comes back to the foreground in a changed region.
#pragma once

#include "core/l10n/system_region.h"
#include "core/providers/core_providers.h"
#include "core/providers/pref_notifiers.h"
#include "core/providers/provider.h"
#include "core/providers/state_notifier.h"
#include "core/utils/currency.h"
#include "core/utils/task.h"

#include <QObject>
#include <QString>

#include <memory>

namespace morvado {

class CurrencyNotifier : public StateNotifier<QString> {
 public:
  CurrencyNotifier(std::shared_ptr<Preferences> preferences, std::shared_ptr<SystemRegion> region,
                   std::shared_ptr<StateController<bool>> usesSystemDefault);
  ~CurrencyNotifier() override;

  // The owner's choice; an unknown symbol becomes "$". It survives restarts.
  Task<void> setCurrency(QString symbol);
  // Follows the computer's region again, at once and on later resumes.
  Task<void> resetToSystemDefault();
  void dispose() override;

 private:
  static Task<void> load(CurrencyNotifier* self, LifetimeWatch alive);
  static Task<void> reset(CurrencyNotifier* self, LifetimeWatch alive);
  static Task<void> checkAfterResume(CurrencyNotifier* self, LifetimeWatch alive);
  static Task<void> applySystemCurrency(CurrencyNotifier* self, LifetimeWatch alive);
  static Task<void> applyRegion(CurrencyNotifier* self, SystemRegionInfo region);

  std::shared_ptr<Preferences> preferences_;
  std::shared_ptr<SystemRegion> region_;
  std::shared_ptr<StateController<bool>> usesSystemDefault_;
  std::unique_ptr<QObject> lifecycleHook_;  // receives the app's foreground changes
  // The owner's choices so far: a read of the saved or the region's currency begun before one gives way to it.
  int choices_ = 0;
};

class CurrencySymbolTotalOnlyNotifier : public PrefBoolNotifier {
 public:
  explicit CurrencySymbolTotalOnlyNotifier(std::shared_ptr<Preferences> preferences)
      : PrefBoolNotifier(QString::fromLatin1(kCurrencySymbolTotalOnlyKey), false, std::move(preferences)) {}
  Task<void> setEnabled(bool enabled) { return set(enabled); }
};

// Whether the symbol follows the region; only CurrencyNotifier sets it.
extern const StateProvider<bool> currencyUsesSystemDefaultProvider;

extern const StateNotifierProvider<CurrencyNotifier> currencyProvider;

extern const StateNotifierProvider<CurrencySymbolTotalOnlyNotifier> currencySymbolTotalOnlyProvider;

extern const Provider<CurrencyFormatter> currencyFormatterProvider;

}  // namespace morvado
