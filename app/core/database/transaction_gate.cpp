#include "core/database/transaction_gate.h"

#include "core/utils/completer.h"

namespace morvado {

namespace {

Task<void> gateTaken() { co_return; }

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

void TransactionGate::whenFree(std::function<void()> next) {
  if (held_) {
    waiting_.push_back(std::move(next));
  } else {
    next();
  }
}

void TransactionGate::release() {
  held_ = false;
  while (!held_ && !waiting_.empty()) {
    std::function<void()> next = std::move(waiting_.front());
    waiting_.pop_front();
    next();
  }
}

}  // namespace morvado
