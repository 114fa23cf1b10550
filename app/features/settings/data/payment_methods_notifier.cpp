/*
 * Keeps the list of payment methods in the preferences and publishes it as loading, data or
 * failure. The constructor starts the load, and each later change waits for the turn before it, so
 * the load and the changes form one queue linked through lastTurn_. A change edits a copy of the
 * published list, saves it, and publishes it only once the save has worked. Every turn is
 * completed on each path, since the next one would otherwise wait forever.
 */
#include "features/settings/data/payment_methods_notifier.h"

#include "core/logging/app_log.h"

#include <stdexcept>
#include <utility>

namespace morvado {

namespace {

// Shown until the shop changes the list; not written before that.
QStringList builtInMethods() { return {QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("UPI")}; }

}  // namespace

PaymentMethodsNotifier::PaymentMethodsNotifier(std::shared_ptr<Preferences> preferences)
    : StateNotifier<AsyncValue<QStringList>>(AsyncValue<QStringList>::loading()), preferences_(std::move(preferences)) {
  // The load holds the first turn, so a change requested at once waits for the stored list.
  spawn(loadMethods(this, lifetimeWatch(), lastTurn_));
}

Task<void> PaymentMethodsNotifier::loadMethods(PaymentMethodsNotifier* self, LifetimeWatch alive,
                                               Completer<void> done) {
  // A copy of its own keeps the preferences alive across the await, even if the notifier goes away
  // meanwhile.
  auto preferences = self->preferences_;
  AsyncValue<QStringList> loaded = AsyncValue<QStringList>::loading();
  try {
    co_await preferences->load();
    loaded =
        AsyncValue<QStringList>::data(preferences->getStringList(QString::fromLatin1(kKey)).value_or(builtInMethods()));
  } catch (...) {
    AppLog::w(QStringLiteral("The payment methods could not be read"), std::current_exception());
    loaded = AsyncValue<QStringList>::failure(std::current_exception());
  }
  // The state is set before the turn completes, so the first waiting change finds the loaded list.
  if (alive.alive()) self->setState(std::move(loaded));
  done.complete();
}

Task<void> PaymentMethodsNotifier::addMethod(QString method) {
  return change(this, lifetimeWatch(), Change::add, std::move(method));
}

Task<void> PaymentMethodsNotifier::removeMethod(QString method) {
  return change(this, lifetimeWatch(), Change::remove, std::move(method));
}

Task<void> PaymentMethodsNotifier::change(PaymentMethodsNotifier* self, LifetimeWatch alive, Change change,
                                          QString method) {
  Completer<void> turn;
  // Swapped before the first co_await, so no two changes wait on the same turn. With a load, then
  // change A, then change B: A waits for the load and B waits for A.
  Completer<void> before = std::exchange(self->lastTurn_, turn);
  co_await before.task();
  // The notifier may have gone during the wait, so self must not be touched before this check; the
  // turn is still completed for those behind it.
  if (!alive.alive()) {
    turn.complete();
    co_return;
  }
  auto preferences = self->preferences_;
  const AsyncValue<QStringList> current = self->state();
  std::optional<AsyncValue<QStringList>> next;
  try {
    // A failed load or save leaves an error state, so each later change ends here too and writes
    // nothing.
    if (current.hasError() || !current.hasValue()) {
      throw std::runtime_error("The payment methods could not be loaded");
    }
    QStringList methods = *current.value();
    if (change == Change::add && !methods.contains(method)) {
      methods.append(method);
    } else if (change == Change::remove) {
      methods.removeAll(method);
    }
    // Adding a method already listed writes nothing and leaves the state as it is. A removal is
    // saved even when nothing matched, which also stores the built-in list if none was stored yet.
    if (change == Change::remove || methods != *current.value()) {
      if (!co_await preferences->setStringList(QString::fromLatin1(kKey), methods)) {
        throw std::runtime_error("The payment methods could not be saved");
      }
      next = AsyncValue<QStringList>::data(std::move(methods));
    }
  } catch (...) {
    AppLog::w(QStringLiteral("The payment methods were not changed"), std::current_exception());
    next = AsyncValue<QStringList>::failure(std::current_exception());
  }
  // Checked again because the save is another await during which the notifier can go away.
  if (next && alive.alive()) self->setState(std::move(*next));
  turn.complete();
}

const StateNotifierProvider<PaymentMethodsNotifier> paymentMethodsProvider{
    "paymentMethodsProvider",
    [](Ref& ref) { return std::make_shared<PaymentMethodsNotifier>(ref.read(preferencesProvider)); }};

}  // namespace morvado
