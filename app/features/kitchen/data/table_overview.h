// TableOverview: what goes on at one dining table, for every screen that shows
// tables. A guest table (merged into another) shows its host's order: session,
// lines and open KOTs are those of the host.
//
//   for (const TableOverview& overview : buildTableOverviews(tables, sessions, openKots))
//     show(overview.displayName(), overview.stage(), overview.runningTotal());
#pragma once

#include "core/database/generated/held_bills_table.h"
#include "core/database/generated/kot_tickets_table.h"
#include "domain/money.h"
#include "features/billing/data/cart_item.h"
#include "features/billing/data/held_cart.h"
#include "features/kitchen/data/dining_table.h"
#include "features/kitchen/data/table_stage.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace morvado {

struct TableOverview {
  DiningTable table;
  std::optional<DiningTable> host;  // none unless merged into a table that exists
  std::vector<DiningTable> guests;  // the tables merged into this one, in list order
  std::optional<HeldBill> session;
  std::vector<CartItem> items;
  // A stored order that cannot be read still counts as an order: never vacant, never deletable.
  bool orderUnreadable = false;
  std::vector<KotTicket> openKots;  // ascending id

  // The id whose session and tickets this row shows: the host's, else its own.
  const QString& sessionKey() const { return host ? host->id : table.id; }
  bool hasOrder() const { return !items.empty() || orderUnreadable; }
  TableStage stage() const;
  // When the order started; none without one.
  std::optional<QDateTime> since() const;
  // What the kitchen has not been told yet.
  std::vector<CartItem> unsent() const;
  // "Table 2 (with Table 1)" for a guest, "Table 1 + Table 2" for a host with guests.
  QString displayName() const;
  // The order's lines less its bill discount, as the bill will charge it.
  Money runningTotal() const;
  double totalQuantity() const;
  std::optional<std::int64_t> reservedBillNumber() const {
    return session ? session->reservedBillNumber : std::nullopt;
  }
  // The newest open ticket; none without one.
  std::optional<KotTicket> lastOpenKot() const;

  bool operator==(const TableOverview& other) const;
};

// One overview per table in list order; parked bills (no table) and tickets
// without a table are left out.
std::vector<TableOverview> buildTableOverviews(const std::vector<DiningTable>& tables,
                                               const std::vector<HeldCart>& sessions,
                                               const std::vector<KotTicket>& openKots);

// The overview of `tableId` in `overviews`; none when the table is gone.
std::optional<TableOverview> overviewOf(const std::vector<TableOverview>& overviews, const QString& tableId);

}  // namespace morvado
