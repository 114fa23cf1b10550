// WaiterOrderService: the register's side of what phones read and send. The
// menu and table snapshots read the catalogue, the dining tables and the table
// sessions at each call (the register's live cart for the table it bills);
// orders become cart lines of the current catalogue, join the host table's
// session and print a KOT of the new lines.
//
//   WaiterTable t2 = co_await orders->table(QStringLiteral("t2"));      // with its running lines
//   WaiterOrderResult placed = co_await orders->placeOrder(lines, QStringLiteral("t2"), QStringLiteral("Ravi"));
//
// Orders run one at a time in the order they arrived; a failed one does not
// hold up the next. Refusals are WaiterOrderException with the sentence and the
// HTTP status; every check runs before the first change. An unexpected failure
// after something was already changed arrives as WaiterOrderIncomplete, so the
// caller can keep that order from being placed a second time.
#pragma once

#include "core/providers/provider.h"
#include "core/providers/provider_container.h"
#include "core/utils/completer.h"
#include "core/utils/task.h"
#include "features/waiter/data/waiter_protocol.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace morvado {

// The order changed the register (a KOT, the session or the live cart) before it failed.
class WaiterOrderIncomplete : public std::runtime_error {
 public:
  explicit WaiterOrderIncomplete(std::exception_ptr cause);
  std::exception_ptr cause() const { return cause_; }

 private:
  std::exception_ptr cause_;
};

class WaiterOrderIntake;

class WaiterOrderService {
 public:
  explicit WaiterOrderService(ProviderContainer& container);

  // {"categories", "items", "tables"}: the categories that have active items,
  // the active items with their add-ons, the tables without lines.
  Task<nlohmann::ordered_json> menu() const;
  Task<std::vector<WaiterTable>> tables() const;
  // 404 "That table no longer exists." for an unknown id.
  Task<WaiterTable> table(QString tableId) const;
  Task<WaiterOrderResult> placeOrder(std::vector<WaiterOrderLine> lines, QString tableId, QString waiter);

 private:
  ProviderContainer& container_;
  std::shared_ptr<WaiterOrderIntake> intake_;
  Completer<void> tail_;  // the order placed last; complete when none runs
};

extern const Provider<std::shared_ptr<WaiterOrderService>> waiterOrderServiceProvider;

}  // namespace morvado
