/*
 * Serves the held table orders from one shared read for as long as held_bills stays unchanged. A
 * change listener raises a generation number, and a request compares it with the generations of
 * the kept result and of the running read to choose between returning the result, joining the read
 * or starting a new one. The coroutines hold the state by shared_ptr, so a read can finish after
 * its WaiterTableSessions is gone.
 */
#include "features/waiter/data/waiter_table_sessions.h"

#include "core/database/app_database.h"
#include "core/utils/completer.h"
#include "features/billing/data/held_bills_repository.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace morvado {

struct WaiterTableSessions::State {
  std::shared_ptr<HeldBillsRepository> heldBills;
  // One up at every change of held_bills.
  std::uint64_t generation = 0;
  std::shared_ptr<const ByTable> latest;
  std::uint64_t latestGeneration = 0;
  // The read running now, and the generation it began in.
  std::optional<Completer<std::shared_ptr<const ByTable>>> reading;
  std::uint64_t readingGeneration = 0;
};

namespace {

using SessionsState = WaiterTableSessions::State;
using SessionsByTable = WaiterTableSessions::ByTable;

SessionsByTable sessionsByTableOf(std::vector<HeldCart> held) {
  SessionsByTable byTable;
  for (HeldCart& cart : held) {
    if (!cart.row().tableId) continue;
    // Copied before the cart is moved from, since the id lives inside that same cart.
    const QString tableId = *cart.row().tableId;
    byTable.insert_or_assign(tableId, std::move(cart));
  }
  return byTable;
}

Task<void> readTableSessions(std::shared_ptr<SessionsState> state,
                             Completer<std::shared_ptr<const SessionsByTable>> done, std::uint64_t generation) {
  try {
    Task<std::vector<HeldCart>> reading = state->heldBills->readAll();
    std::vector<HeldCart> held = co_await std::move(reading);
    auto sessions = std::make_shared<const SessionsByTable>(sessionsByTableOf(std::move(held)));
    // A read begun at generation 4 that ends at 5 still answers its own waiters but is not kept,
    // so the next request reads again.
    if (state->generation == generation) {
      state->latest = sessions;
      state->latestGeneration = generation;
    }
    // A newer read may hold the slot by now; clearing it then would make later requests start
    // another read instead of joining that one.
    if (state->readingGeneration == generation) state->reading.reset();
    std::move(done).complete(std::move(sessions));
  } catch (...) {
    if (state->readingGeneration == generation) state->reading.reset();
    done.fail(std::current_exception());
  }
}

Task<std::shared_ptr<const SessionsByTable>> currentTableSessions(std::shared_ptr<SessionsState> state) {
  if (state->latest && state->latestGeneration == state->generation) co_return state->latest;
  if (!state->reading || state->readingGeneration != state->generation) {
    Completer<std::shared_ptr<const SessionsByTable>> done;
    // Taken before the read starts: a read that fails at once (a closed database) has ended when spawn returns.
    Task<std::shared_ptr<const SessionsByTable>> waiting = done.task();
    // The slot is filled before spawn because a read that ends at once empties it itself. Filled
    // afterwards, it would keep a finished read, and after a failure every request of this
    // generation would get that old error.
    state->reading = done;
    state->readingGeneration = state->generation;
    spawn(readTableSessions(state, std::move(done), state->generation));
    co_return co_await std::move(waiting);
  }
  Task<std::shared_ptr<const SessionsByTable>> waiting = state->reading->task();
  co_return co_await std::move(waiting);
}

}  // namespace

WaiterTableSessions::WaiterTableSessions(std::shared_ptr<AppDatabase> database,
                                         std::shared_ptr<HeldBillsRepository> heldBills)
    : state_(std::make_shared<SessionsState>()) {
  state_->heldBills = std::move(heldBills);
  changes_ = database->listenToChanges({QStringLiteral("held_bills")},
                                       [weak = std::weak_ptr<SessionsState>(state_)] {
                                         if (auto state = weak.lock()) ++state->generation;
                                       });
}

Task<std::shared_ptr<const WaiterTableSessions::ByTable>> WaiterTableSessions::current() const {
  return currentTableSessions(state_);
}

const Provider<std::shared_ptr<WaiterTableSessions>> waiterTableSessionsProvider{
    "waiterTableSessionsProvider", [](Ref& ref) {
      return std::make_shared<WaiterTableSessions>(ref.watch(appDatabaseProvider), ref.watch(heldBillsRepositoryProvider));
    }};

}  // namespace morvado
