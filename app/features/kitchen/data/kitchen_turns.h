// One kitchen step at a time: each KOT is numbered, printed and recorded
// before the next one is numbered, and a table's changes are sent once even
// when "KOT" is pressed twice. A turn ends when its holder is destroyed.
//
//   NumberTurn turn = co_await KitchenTurns::next(turns);   // waits for the turns before
#pragma once

#include "core/utils/completer.h"
#include "core/utils/task.h"
#include "features/billing/data/bill_number_draw.h"

#include <memory>
#include <utility>

namespace morvado {

class KitchenTurns {
 public:
  KitchenTurns() { last_.complete(); }

  static Task<NumberTurn> next(std::shared_ptr<KitchenTurns> turns) {
    Completer<void> mine;
    Completer<void> before = std::exchange(turns->last_, mine);
    co_await before.task();
    co_return NumberTurn(std::move(mine));
  }

 private:
  Completer<void> last_;
};

}  // namespace morvado
