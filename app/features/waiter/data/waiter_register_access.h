// What the waiter link reads and changes of the register's dining tables,
// table sessions, live cart and kitchen tickets, in one place: every call into
// the kitchen and billing features goes through here.
//
//   WaiterRegisterAccess access(container);
//   std::vector<DiningTable> tables = co_await access.diningTables();
//   std::optional<HeldCart> session = co_await access.tableSession(access.hostOf(id));
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"
#include "features/billing/data/cart_item.h"
#include "features/billing/data/held_cart.h"
#include "features/kitchen/data/dining_table.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

class WaiterRegisterAccess {
 public:
  explicit WaiterRegisterAccess(ProviderContainer& container) : container_(container) {}

  // The tables in their stored order, once the stored list has been read.
  Task<std::vector<DiningTable>> diningTables() const;
  // The table `tableId` is merged into, else the id itself.
  QString hostOf(const QString& tableId) const;
  // "Table 1 + Table 4": the host's name and its guests'.
  QString labelFor(const QString& hostId) const;

  // Every held row with a table id, as stored now, by table id (a later row wins); read once per change of the
  // held rows and shared by the requests in between (waiter_table_sessions.h).
  Task<std::shared_ptr<const std::map<QString, HeldCart>>> tableSessions() const;
  Task<std::optional<HeldCart>> tableSession(QString hostId) const;
  // Writes the host's session: its name, lines, the kitchen's record when
  // given, and the customer, order type and discount the session had.
  Task<void> saveTableSession(QString hostId, QString name, std::vector<CartItem> lines,
                              std::optional<QString> lastKotItemsJson, std::optional<HeldCart> session) const;

  // Calls `onChange` at each change of what the phones' table list shows, the
  // register's cart aside: the dining tables, the held table orders, their KOTs.
  Subscription followTables(std::function<void()> onChange) const;
  // ... at each change of the register's cart while it bills a table, and of
  // the table it bills. None before the register was opened in this run.
  Subscription followRegisterTable(std::function<void()> onChange) const;

  // The register was opened in this run and bills `hostId` right now.
  bool isOpenOnRegister(const QString& hostId) const;
  std::vector<CartItem> registerLines() const;
  // False, with nothing changed, while the register checks out.
  bool appendToRegister(std::vector<CartItem> lines) const;

  // A dine-in KOT for the host table from `waiter`; the number it took.
  // Printer and settings failures reach the caller.
  Task<std::int64_t> printKot(std::vector<CartItem> lines, std::vector<CartItem> printLines, QString waiter,
                              QString hostId, QString label, bool isAddOn) const;
  // With table auto-status on, a host table not marked occupied becomes so.
  Task<void> markOccupied(QString hostId) const;

 private:
  ProviderContainer& container_;
};

}  // namespace morvado
