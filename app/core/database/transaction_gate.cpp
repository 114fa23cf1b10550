/*
 * Tracks one holder and queues a callback for each caller that has to wait; release() runs them
 * from the front.
 */
#include "core/database/transaction_gate.h"

#include "core/utils/completer.h"

namespace morvado {

namespace {

Task<void> gateTaken() { co_return; }  // also: the gate was free

}  // namespace

Task<void> TransactionGate::acquire() {
  if (!held_) {
    held_ = true;
    return gateTaken();
  }
  Completer<void> granted;
  waiting_.push_back([this, granted] {
    held_ = true;
    granted.complete();
  });
  return granted.task();
}

Task<void> TransactionGate::whenFree() {
  if (!held_) return gateTaken();
  Completer<void> free;
  waiting_.push_back([free] { free.complete(); });
  return free.task();
}

void TransactionGate::release() {
  held_ = false;
  // A waiting acquire() sets held_ again inside next(), which ends the loop; a whenFree() waiter
  // leaves it false, so the next one follows.
  while (!held_ && !waiting_.empty()) {
    std::function<void()> next = std::move(waiting_.front());
    waiting_.pop_front();
    next();
  }
}

}  // namespace morvado
