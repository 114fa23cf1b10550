/*
 * Queues the draws of one counter and stores the counter once a number is confirmed. Each turn
 * waits for the one before it and, when destroyed, lets the next one go, so confirming and
 * releasing both work by giving up the turn.
 */
#include "features/billing/data/bill_number_draw.h"

#include "core/logging/app_log.h"

#include <algorithm>

namespace morvado {

NumberTurn::~NumberTurn() {
  // A moved-from turn is empty and signals nothing, so only the last owner ends the turn.
  if (done_) done_->complete();
}

// Completed from the start, so the first draw does not wait.
NumberCounter::NumberCounter() { lastTurn_.complete(); }

Task<NumberTurn> NumberCounter::nextTurn(std::shared_ptr<NumberCounter> counter) {
  Completer<void> mine;
  // The swap comes before the wait, so callers queue in order: a third draw waits for the second,
  // not the first.
  Completer<void> before = std::exchange(counter->lastTurn_, mine);
  co_await before.task();
  co_return NumberTurn(mine);
}

std::optional<std::int64_t> NumberCounter::storedCount(const Preferences& preferences, const QString& key) {
  try {
    return preferences.getInt(key);
  } catch (const PreferenceTypeError&) {
    AppLog::w(QStringLiteral("The counter ") + key + QStringLiteral(" holds no whole number; the database decides"),
              std::current_exception());
    return std::nullopt;
  }
}

NumberDraw::NumberDraw(std::int64_t number, QString text, NumberTurn turn, std::shared_ptr<NumberCounter> counter,
                       std::shared_ptr<Preferences> preferences, Confirmation confirmation)
    : number_(number),
      text_(std::move(text)),
      held_(new Held{std::move(turn), std::move(counter), std::move(preferences), std::move(confirmation)}) {}

// Taking the held part out makes a second confirm(), or one after release(), do nothing.
Task<void> NumberDraw::confirm() { return confirmHeld(std::move(held_), number_); }

Task<void> NumberDraw::confirmHeld(std::unique_ptr<Held> held, std::int64_t number) {
  if (!held) co_return;
  const std::shared_ptr<Preferences> preferences = held->preferences;
  const std::vector<CounterWrite> writes = std::move(held->confirmation.writes);
  // The number is stored, so the next draw need not wait for the file.
  held.reset();
  for (const CounterWrite& write : writes) {
    const bool written = co_await preferences->set(write.key, write.value);
    if (!written) {
      AppLog::w(QStringLiteral("The counter ") + write.key +
                QStringLiteral(" could not be stored; the database keeps the number ") + QString::number(number));
    }
  }
}

}  // namespace morvado
