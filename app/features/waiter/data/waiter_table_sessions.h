// WaiterTableSessions: the held table orders that every phone's table list is
// drawn from, read once per change of held_bills and shared by the requests in
// between (fifty phones polling read them once, not fifty times).
//
//   std::shared_ptr<const WaiterTableSessions::ByTable> sessions = co_await tableSessions->current();
//
// A change is known at the write itself (AppDatabase::listenToChanges), so a
// request that comes after a write never gets what was read before it. A read
// begun before a change is given only to the requests that came before it.
#pragma once

#include "core/providers/provider.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"
#include "features/billing/data/held_cart.h"

#include <QString>

#include <map>
#include <memory>

namespace morvado {

class AppDatabase;
class HeldBillsRepository;

class WaiterTableSessions {
 public:
  // Every held row with a table id, by table id (a later row wins).
  using ByTable = std::map<QString, HeldCart>;

  WaiterTableSessions(std::shared_ptr<AppDatabase> database, std::shared_ptr<HeldBillsRepository> heldBills);

  // What is stored now: the last read while nothing has changed since it began, else a new one.
  Task<std::shared_ptr<const ByTable>> current() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
  Subscription changes_;
};

extern const Provider<std::shared_ptr<WaiterTableSessions>> waiterTableSessionsProvider;

}  // namespace morvado
