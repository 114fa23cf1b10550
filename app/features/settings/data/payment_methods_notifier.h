// The payment methods offered when a bill, an expense, a supplier payment or a
// salary is paid: loading, then the list in stored order, or an error that
// lasts for the run. Names are free texts compared exactly, letter case included.
//
//   const AsyncValue<QStringList>& methods = container.read(paymentMethodsProvider);
//   spawn(container.notifier(paymentMethodsProvider)->addMethod("GPay"));
//
// Changes run one at a time, each on the list the one before it left, and
// always on the loaded list, never on an empty one while it loads. They never
// throw: a failure puts the holder in the error state.
#pragma once

#include "core/providers/async_value.h"
#include "core/providers/core_providers.h"
#include "core/providers/state_notifier.h"
#include "core/utils/completer.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace morvado {

class PaymentMethodsNotifier : public StateNotifier<AsyncValue<QStringList>> {
 public:
  static constexpr const char* kKey = "payment_methods";

  explicit PaymentMethodsNotifier(std::shared_ptr<Preferences> preferences);

  // Appends `method` unless the list holds it already.
  Task<void> addMethod(QString method);
  // Takes out every entry equal to `method`; refuses nothing.
  Task<void> removeMethod(QString method);

 private:
  enum class Change { add, remove };

  static Task<void> loadMethods(PaymentMethodsNotifier* self, LifetimeWatch alive, Completer<void> done);
  static Task<void> change(PaymentMethodsNotifier* self, LifetimeWatch alive, Change change, QString method);

  std::shared_ptr<Preferences> preferences_;
  Completer<void> lastTurn_;  // the load, then each change, in order
};

extern const StateNotifierProvider<PaymentMethodsNotifier> paymentMethodsProvider;

}  // namespace morvado
