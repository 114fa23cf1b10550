/*
 * Joins the table list, the held carts and the open tickets into one value per table, then answers
 * questions about that value. buildTableOverviews does the joining by table id and copies what it
 * finds, so an overview stays usable after its inputs are gone. The methods work from those copies
 * alone and read no database. Stage, start time and totals all hang on whether the order has lines
 * or is unreadable, not on whether a session row exists.
 */
#include "features/kitchen/data/table_overview.h"

#include "features/billing/data/billing_state.h"
#include "features/billing/data/held_cart_codec.h"
#include "features/kitchen/data/kot_delta.h"

#include <QHash>

#include <algorithm>
#include <QStringList>

namespace morvado {

namespace {

// Lines match only when these fields agree, so a line field not compared here can change without
// making two overviews differ. Modifiers are compared in order, and with both end iterators given,
// lists of different length count as unequal.
bool sameOverviewLine(const CartItem& a, const CartItem& b) {
  const auto sameModifier = [](const CartModifier& x, const CartModifier& y) {
    return x.id == y.id && x.name == y.name && x.extraPrice == y.extraPrice;
  };
  return a.item == b.item && a.quantity == b.quantity && a.priceIncludesTax == b.priceIncludesTax &&
         a.presetQuantity == b.presetQuantity &&
         std::equal(a.modifiers.begin(), a.modifiers.end(), b.modifiers.begin(), b.modifiers.end(), sameModifier);
}

}  // namespace

bool TableOverview::operator==(const TableOverview& other) const {
  return table == other.table && host == other.host && guests == other.guests && session == other.session &&
         orderUnreadable == other.orderUnreadable && openKots == other.openKots &&
         std::equal(items.begin(), items.end(), other.items.begin(), other.items.end(), sameOverviewLine);
}

TableStage TableOverview::stage() const {
  // The order is tested before the session: a session emptied of its lines is vacant even if
  // billPrintedAt is still set.
  if (!hasOrder()) return TableStage::vacant;
  return session && session->billPrintedAt ? TableStage::billed : TableStage::occupied;
}

std::optional<QDateTime> TableOverview::since() const {
  if (!hasOrder() || !session) return std::nullopt;
  return session->heldAt;
}

std::vector<CartItem> TableOverview::unsent() const {
  // Without a record of an earlier KOT the kitchen has nothing, so the whole order is unsent.
  if (!session || !session->lastKotItemsJson) return items;
  try {
    return kotDelta(HeldCartCodec::decode(*session->lastKotItemsJson), items);
  } catch (const HeldCartReadError&) {
    // What the kitchen has is unknown: nothing is claimed as unsent.
    return {};
  }
}

QString TableOverview::displayName() const {
  // A guest names its host only, not the other guests of that host.
  if (host) return table.name + QStringLiteral(" (with ") + host->name + QStringLiteral(")");
  QStringList names{table.name};
  for (const DiningTable& guest : guests) names << guest.name;
  return names.join(QStringLiteral(" + "));
}

Money TableOverview::runningTotal() const {
  // The session keeps its discount in rupees. BillingState works out how much of it applies, so
  // the subtraction uses the applied amount, not the stored one.
  const BillingState bill{.items = items, .discount = session ? Money::fromRupees(session->discount) : Money()};
  return bill.itemsTotal() - bill.appliedDiscount();
}

double TableOverview::totalQuantity() const {
  const BillingState bill{.items = items};
  return bill.totalQuantity();
}

std::optional<KotTicket> TableOverview::lastOpenKot() const {
  if (openKots.empty()) return std::nullopt;
  return openKots.back();
}

std::vector<TableOverview> buildTableOverviews(const std::vector<DiningTable>& tables,
                                               const std::vector<HeldCart>& sessions,
                                               const std::vector<KotTicket>& openKots) {
  // Oldest first, so a later row of the same table wins as it would on reading.
  QHash<QString, const HeldCart*> sessionOf;
  // The maps hold pointers into the argument vectors, which stay unchanged for the whole call.
  for (const HeldCart& held : sessions) {
    if (held.row().tableId) sessionOf[*held.row().tableId] = &held;
  }
  QHash<QString, const DiningTable*> tableOf;
  for (const DiningTable& table : tables) {
    // The first table of an id wins here, whereas for sessions the last one does.
    if (!tableOf.contains(table.id)) tableOf[table.id] = &table;
  }

  std::vector<TableOverview> overviews;
  overviews.reserve(tables.size());
  for (const DiningTable& table : tables) {
    TableOverview overview{.table = table};
    // A mergedInto id that is not in the list leaves host empty, and the table then shows its own
    // session. Only one step is followed: with t4 merged into t1, t4 shows the order stored under
    // t1, whatever t1's own mergedInto says.
    if (table.mergedInto && tableOf.contains(*table.mergedInto)) overview.host = *tableOf[*table.mergedInto];
    if (!overview.host) {
      for (const DiningTable& other : tables) {
        if (other.mergedInto == table.id) overview.guests.push_back(other);
      }
    }
    // Taken after host is set, since host decides the key. It refers to a string inside overview,
    // so it must not be used once overview is moved into the list.
    const QString& key = overview.sessionKey();
    if (const HeldCart* held = sessionOf.value(key)) {
      overview.session = held->row();
      if (held->isReadable()) {
        overview.items = held->lines();
      } else {
        // items stays empty here, so this flag alone keeps hasOrder true.
        overview.orderUnreadable = true;
      }
    }
    for (const KotTicket& ticket : openKots) {
      if (ticket.tableId == key) overview.openKots.push_back(ticket);
    }
    overviews.push_back(std::move(overview));
  }
  return overviews;
}

std::optional<TableOverview> overviewOf(const std::vector<TableOverview>& overviews, const QString& tableId) {
  for (const TableOverview& overview : overviews) {
    if (overview.table.id == tableId) return overview;
  }
  return std::nullopt;
}

}  // namespace morvado
