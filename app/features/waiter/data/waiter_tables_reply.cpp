/*
 * Keeps the serialized table list and builds it again once a generation number shows it is out of
 * date. Subscriptions to the tables and to the register's cart raise that number, and both kept()
 * and current() try to set up the cart subscription before they compare. When kept() gives null
 * the caller awaits current(), which builds the body and stores it if nothing changed meanwhile.
 */
#include "features/waiter/data/waiter_tables_reply.h"

#include "core/database/app_database.h"
#include "core/providers/core_providers.h"
#include "core/utils/json_text.h"
#include "features/waiter/data/waiter_order_service.h"
#include "features/waiter/data/waiter_register_access.h"

#include <cstdint>
#include <optional>

namespace morvado {

struct WaiterTablesReply::State {
  std::shared_ptr<WaiterOrderService> orders;
  std::uint64_t generation = 0;  // one up at every change of what the list shows
  std::optional<QByteArray> kept;
  std::uint64_t keptGeneration = 0;
};

namespace {

// Requests that overlap here each build their own body; only a finished one is shared.
Task<QByteArray> currentBody(std::shared_ptr<WaiterTablesReply::State> state) {
  if (state->kept && state->keptGeneration == state->generation) co_return *state->kept;
  // Noted before the read so that a change during it shows: begun at 7 and ended at 8, the body is
  // returned but not stored.
  const std::uint64_t began = state->generation;
  Task<std::vector<WaiterTable>> reading = state->orders->tables();
  const std::vector<WaiterTable> tables = co_await std::move(reading);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const WaiterTable& table : tables) list.push_back(table.toJson());
  QByteArray body = jsonUtf8(nlohmann::ordered_json{{"tables", std::move(list)}});
  if (state->generation == began) {
    state->kept = body;
    state->keptGeneration = began;
  }
  co_return body;
}

}  // namespace

WaiterTablesReply::WaiterTablesReply(ProviderContainer& container)
    : container_(container), state_(std::make_shared<State>()) {
  state_->orders = container.read(waiterOrderServiceProvider);
  tables_ = WaiterRegisterAccess(container).followTables([weak = std::weak_ptr<State>(state_)] {
    if (auto state = weak.lock()) ++state->generation;
  });
}

// The register's cart counts only once the register was opened; reading it earlier would open it.
void WaiterTablesReply::followRegister() {
  if (registerCart_.active()) return;
  registerCart_ = WaiterRegisterAccess(container_).followRegisterTable([weak = std::weak_ptr<State>(state_)] {
    if (auto state = weak.lock()) ++state->generation;
  });
  // A body made before the cart was followed may not show it, so a new subscription counts as a
  // change.
  if (registerCart_.active()) ++state_->generation;
}

// The pointer leads into the shared state, so copy the body before any co_await; a rebuild
// replaces it.
const QByteArray* WaiterTablesReply::kept() {
  followRegister();
  if (!state_->kept || state_->keptGeneration != state_->generation) return nullptr;
  return &*state_->kept;
}

Task<QByteArray> WaiterTablesReply::current() {
  followRegister();
  return currentBody(state_);
}

const Provider<std::shared_ptr<WaiterTablesReply>> waiterTablesReplyProvider{
    "waiterTablesReplyProvider", [](Ref& ref) {
      ref.watch(appDatabaseProvider);  // a database put back is another list
      return std::make_shared<WaiterTablesReply>(ref.container());
    }};

}  // namespace morvado
