// TableService: a dining table's order as the register and the kitchen see it.
// A table's running order is its session, the one held_bills row of its id; a
// table merged into another has none of its own, so every operation works on
// the host (hostOf). While the register bills a table its cart is the live copy
// of the session: each operation writes it back first (flushRegister).
//
//   co_await tables->openOnRegister(QStringLiteral("t2"));        // the register now bills Table 2
//   std::optional<std::int64_t> kot = co_await tables->sendKot(QStringLiteral("t2"), staffName);
//   BillWithItems preBill = co_await tables->tableBill(QStringLiteral("t2"));
//   std::int64_t kotNo = co_await tables->printKot(lines, OrderType::dineIn, "Asha", {.tableLabel = "T4"});
//
// printKot numbers a ticket for the day, prints it and records it; a ticket
// that did not print is not recorded and its number is used again. Failures
// reach the caller: a TableStateError carries the sentence for the user.
#pragma once

#include "core/providers/provider.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/billing/data/bill_with_items.h"
#include "features/billing/data/cart_item.h"
#include "domain/order_type.h"
#include "features/kitchen/data/dining_table.h"
#include "features/kitchen/data/kitchen_turns.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace morvado {

// A table operation that cannot be done; what() is the sentence to show ("Table not found").
class TableStateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct KotTicketOptions {
  std::optional<std::int64_t> billId{};  // a ticket printed with its bill is stored as billed
  bool isAddOn = false;
  std::optional<std::vector<CartItem>> printLines{};  // what the slip shows, when not the lines
  std::optional<QString> tableId{};
  std::optional<QString> tableLabel{};
  std::optional<QString> title{};
};

class TableService {
 public:
  explicit TableService(ProviderContainer& container) : container_(container) {}

  // The table `tableId` is merged into, else the id itself (also for an unknown id).
  QString hostOf(const QString& tableId) const;
  // "Table 1 + Table 4": the host's name and its guests' in list order.
  QString labelFor(const QString& hostId) const;
  DiningTable table(const QString& tableId) const;

  // The register's cart into its table's session (customer, order type and
  // discount without points; the kitchen's record kept). Nothing at counter
  // billing, with an empty cart, or before the register was opened in this run.
  Task<void> flushRegister() const;
  // The register's cart saved, then the table's host and its order on the
  // register; with table auto-status on the host is marked occupied.
  Task<void> openOnRegister(QString tableId) const;
  // The register shows `hostId` (none: counter billing) and its stored order,
  // without saving what it showed; a register not opened yet restores it when
  // it opens. An unreadable order throws and leaves the register.
  Task<void> loadRegister(std::optional<QString> hostId) const;

  // The pre-bill of the table's order, not saved (ids 0, payment "Pending"),
  // under the bill number the table keeps from its first pre-bill to its checkout.
  Task<BillWithItems> tableBill(QString tableId) const;
  // The table's stage turns billed until its lines change.
  Task<void> markBillPrinted(QString tableId) const;

  // The table's changes since its last KOT: removals first as a cancellation,
  // then additions. The last number printed, none when the kitchen has everything.
  // Sends run one after another, so a second press finds nothing new.
  Task<std::optional<std::int64_t>> sendKot(QString tableId, std::optional<QString> staffName) const;
  // The KOT number used; KOTs are numbered and recorded one at a time.
  // Printing and database errors reach the caller.
  Task<std::int64_t> printKot(std::vector<CartItem> lines, std::optional<OrderType> orderType,
                              std::optional<QString> staffName, KotTicketOptions options = {}) const;

 private:
  ProviderContainer& container_;
  std::shared_ptr<KitchenTurns> sendTurns_ = std::make_shared<KitchenTurns>();
  std::shared_ptr<KitchenTurns> kotTurns_ = std::make_shared<KitchenTurns>();
};

inline const Provider<std::shared_ptr<TableService>> tableServiceProvider{
    "tableServiceProvider", [](Ref& ref) { return std::make_shared<TableService>(ref.container()); }};

}  // namespace morvado
