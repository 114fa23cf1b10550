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
#include "features/billing/data/bill_number_draw.h"
#include "features/billing/data/cart_item.h"
#include "features/billing/data/held_cart.h"
#include "features/kitchen/data/dining_table.h"
#include "features/waiter/data/waiter_protocol.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

// A waiter's KOT that went out: printed, or taken by the printer without confirming.
struct WaiterKotSent {
  std::optional<UnconfirmedKot> unconfirmed;  // none: printed
  QString notConfirmedReason;
};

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

  // Held from the read of a table's session to the end of its KOT, so no KOT
  // of the register sends the order's lines meanwhile.
  Task<NumberTurn> holdKotSends() const;
  // A dine-in KOT for the host table from `waiter`. The table's sent record
  // becomes `sentRecordAfter` with the stored ticket, also one the printer took
  // without confirming. Printer and settings failures reach the caller, the
  // record as it was.
  Task<WaiterKotSent> printKot(std::vector<CartItem> lines, std::vector<CartItem> printLines, QString waiter,
                              QString hostId, QString label, bool isAddOn,
                              std::vector<CartItem> sentRecordAfter) const;
  // With table auto-status on, a host table not marked occupied becomes so.
  Task<void> markOccupied(QString hostId) const;

 private:
  ProviderContainer& container_;
};

}  // namespace morvado
