// TableService: a dining table's order as the register and the kitchen see it.
// A table's running order is its session, the one held_bills row of its id; a
// table merged into another has none of its own, so every operation works on
// the host (hostOf). While the register bills a table its cart is the live copy
// of the session: each operation writes it back first (flushRegister).
//
//   co_await tables->openOnRegister(QStringLiteral("t2"));        // the register now bills Table 2
//   std::optional<std::int64_t> kot = co_await tables->sendKot(QStringLiteral("t2"), staffName);
//   BillWithItems preBill = co_await tables->tableBill(QStringLiteral("t2"));
//   co_await tables->merge(QStringLiteral("t4"), QStringLiteral("t1"));   // Table 4 joins Table 1's order
//
// printKot draws the day's number and stores the ticket in one transaction,
// then prints it; a ticket the printer did not take is deleted again, so it is
// never counted as sent, and its number goes to the next. One the printer took
// without confirming keeps its number as unconfirmed (KotNotConfirmed): a
// person prints it again (retryKot) or marks it sent (markKotSent). So does one
// that did not print after its table was paid or merged meanwhile, as its
// lines are counted sent there (kot_tickets.h). Failures reach the caller: a
// TableStateError carries the sentence for the user.
#pragma once

#include "core/database/generated/kot_tickets_table.h"
#include "core/providers/provider.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "domain/order_type.h"
#include "features/billing/data/bill_with_items.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/cart_item.h"
#include "features/hardware/data/print_not_confirmed.h"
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

inline constexpr char kCancelNeedsManager[] = "Only an owner or admin can cancel a table order.";

// The printer took the ticket but did not confirm it printed; what() says why.
// The ticket stays stored as unconfirmed under its number.
class KotNotConfirmed : public PrintNotConfirmed {
 public:
  KotNotConfirmed(const std::string& reason, std::int64_t ticketId, std::int64_t kotNo)
      : PrintNotConfirmed(reason), ticketId_(ticketId), kotNo_(kotNo) {}
  std::int64_t ticketId() const { return ticketId_; }
  std::int64_t kotNo() const { return kotNo_; }

 private:
  std::int64_t ticketId_;
  std::int64_t kotNo_;
};

struct KotTicketOptions {
  std::optional<std::int64_t> billId{};  // a ticket printed with its bill is stored as billed
  bool isAddOn = false;
  std::optional<std::vector<CartItem>> printLines{};  // what the slip shows, when not the lines
  std::optional<QString> tableId{};
  std::optional<QString> tableLabel{};
  std::optional<QString> title{};
  // The table's sent record once the kitchen has this ticket: stored with it, put back should it not print.
  std::optional<std::vector<CartItem>> sentRecordAfter{};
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
  // discount without points; the kitchen's record kept). A cart emptied on the
  // register empties the session, so removed lines never come back. Nothing at
  // counter billing, before the register was opened in this run, while it
  // still restores the table's order, while a table operation holds it or a
  // checkout, hold or recall runs; a stored order that cannot be read is never
  // written over (HeldCartReadError).
  Task<void> flushRegister() const;
  // The register's cart saved, then the table's host and its order on the
  // register; with table auto-status on the host is marked occupied.
  Task<void> openOnRegister(QString tableId) const;
  // Keeps the register from writing its cart to a table while an operation
  // moves or replaces the order it shows; none before the register was opened.
  std::optional<BillingController::TableOrderHold> holdRegister() const;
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
  // Sends run one after another, so a second press finds nothing new; once a
  // cancellation printed, a failed addition leaves only the addition to send again.
  Task<std::optional<std::int64_t>> sendKot(QString tableId, std::optional<QString> staffName) const;
  // While the turn is held no sendKot runs: a caller that adds lines to a
  // table's order and prints them itself (a waiter's order) holds it from its
  // read of the session to the end of its KOT, so those lines go out once.
  Task<NumberTurn> holdKotSends() const;
  // The KOT number used; KOTs are numbered and printed one at a time.
  Task<std::int64_t> printKot(std::vector<CartItem> lines, std::optional<OrderType> orderType,
                              std::optional<QString> staffName, KotTicketOptions options = {}) const;
  // The ticket printed again under its own number ("KOT - REPRINT"); nothing is recorded.
  Task<void> reprintKot(KotTicket ticket, std::optional<QString> staffName) const;

  // An unconfirmed ticket printed once more as it was, under its own number;
  // open (or billed) once the printer confirms. It stays unconfirmed when this
  // fails too. False, and nothing printed, for a ticket that no longer waits
  // (marked sent, printed or cancelled with its order meanwhile).
  Task<bool> retryKot(std::int64_t ticketId, std::optional<QString> staffName) const;
  // A person says the kitchen has the unconfirmed ticket: open (or billed).
  Task<void> markKotSent(std::int64_t ticketId) const;
  // Tickets a run left printing (it ended while it sent them) become
  // unconfirmed; then every unconfirmed ticket, oldest first.
  Task<std::vector<KotTicket>> reviewUnconfirmedKots() const;

  // `tableId`'s order joins the host of `targetId`; the two then act as one.
  Task<void> merge(QString tableId, QString targetId) const;
  // The table stands alone again; the order stays with its host.
  Task<void> unmerge(QString tableId) const;
  // The host's order moves to an empty table that is not merged.
  Task<void> shift(QString fromId, QString toId) const;
  // The host's order is removed without a bill (a manager's step): the kitchen
  // gets a cancellation slip of what it was sent, the open KOTs are cancelled
  // and the table is free. Session and tickets change in one transaction.
  Task<void> cancelOrder(QString tableId, std::optional<QString> staffName) const;
  // Every table merged into the host stands alone again.
  Task<void> releaseMerged(QString hostId) const;

 private:
  ProviderContainer& container_;
  std::shared_ptr<KitchenTurns> sendTurns_ = std::make_shared<KitchenTurns>();
  std::shared_ptr<KitchenTurns> kotTurns_ = std::make_shared<KitchenTurns>();
};

extern const Provider<std::shared_ptr<TableService>> tableServiceProvider;

// The table the register bills now: none at counter billing or before the register was opened.
std::optional<QString> registerTableId(ProviderContainer& container);

}  // namespace morvado
