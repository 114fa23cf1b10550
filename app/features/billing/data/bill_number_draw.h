// NumberDraw: a document number (a bill number, a GST invoice or credit-note
// number) held for the save that carries it. A counter hands out one draw at a
// time: the next draw from it waits until this one is confirmed or released,
// so two draws never share a number. The counter moves on only at confirm(),
// once the save has committed; a released draw (the save failed) leaves no gap,
// and the next draw gets the same number.
//
//   NumberDraw billNo = co_await billNumbers.nextNumber();   // before the transaction
//   Task<std::int64_t> saving = db->transaction(...);        // writes billNo.number()
//   std::int64_t billId = co_await std::move(saving);        // a throw destroys billNo: released
//   co_await billNo.confirm();
//
// The stored counter is never trusted alone: each draw also reads the highest
// number of its series in the database, and is above both.
#pragma once

#include "core/utils/completer.h"
#include "core/utils/preferences.h"
#include "core/utils/task.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace morvado {

// One draw's turn at its counter, from the end of its wait until destroyed.
class NumberTurn {
 public:
  explicit NumberTurn(Completer<void> done) : done_(std::move(done)) {}
  NumberTurn(NumberTurn&& other) noexcept : done_(std::exchange(other.done_, std::nullopt)) {}
  NumberTurn& operator=(NumberTurn&&) = delete;
  NumberTurn(const NumberTurn&) = delete;
  ~NumberTurn();

 private:
  std::optional<Completer<void>> done_;
};

// The queue of one counter.
class NumberCounter {
 public:
  NumberCounter();

  // Waits until every draw taken before has been confirmed or released.
  static Task<NumberTurn> nextTurn(std::shared_ptr<NumberCounter> counter);

  // The last number stored under `key`; none when absent or not a whole number.
  static std::optional<std::int64_t> storedCount(const Preferences& preferences, const QString& key);

 private:
  Completer<void> lastTurn_;
};

class NumberDraw {
 public:
  // What confirm() stores so that the counter moves past the number.
  struct CounterWrite {
    QString key;
    Preferences::Value value;
  };
  struct Confirmation {
    std::vector<CounterWrite> writes;
  };

  NumberDraw(std::int64_t number, QString text, NumberTurn turn, std::shared_ptr<NumberCounter> counter,
             std::shared_ptr<Preferences> preferences, Confirmation confirmation);
  NumberDraw(NumberDraw&&) noexcept = default;
  NumberDraw& operator=(NumberDraw&&) noexcept = default;
  ~NumberDraw() = default;

  std::int64_t number() const { return number_; }
  // The number as printed: "12" for a bill number, "INV/2025-26/0001" for an invoice.
  const QString& text() const { return text_; }
  // Until confirm() or release() the counter waits for this draw.
  bool held() const { return held_ != nullptr; }

  // The save committed: the counter moves past this number and the next draw may go
  // at once, while the stored counter is written. A failed write is logged; the
  // database still holds the number.
  Task<void> confirm();
  // The save failed: the next draw gets this number again. Destroying a held draw releases it.
  void release() { held_.reset(); }

 private:
  struct Held {
    NumberTurn turn;  // ends last, after the destructor's body
    std::shared_ptr<NumberCounter> counter;
    std::shared_ptr<Preferences> preferences;
    Confirmation confirmation;
  };
  static Task<void> confirmHeld(std::unique_ptr<Held> held, std::int64_t number);

  std::int64_t number_;
  QString text_;
  std::unique_ptr<Held> held_;
};

}  // namespace morvado
