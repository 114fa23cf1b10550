// TransactionGate: lets one transaction (or one savepoint of a transaction) run
// at a time. Statements and transactions that come while it is held wait, and
// go on in the order they came once it is released. UI thread only.
#pragma once

#include "core/utils/task.h"

#include <deque>
#include <functional>

namespace morvado {

class TransactionGate {
 public:
  bool held() const { return held_; }

  // Takes the gate, at once or when the ones before have had their turn.
  Task<void> acquire();
  // Done at once when the gate is free, else in turn after a release; takes
  // no hold (what waited goes on before the next waiting one is let through).
  Task<void> whenFree();
  // Lets the waiting go in order, until one of them takes the gate again.
  void release();

 private:
  bool held_ = false;
  std::deque<std::function<void()>> waiting_;
};

}  // namespace morvado
