/*
 * Reads the kitchen's open tickets from the database and writes a ticket's new status back.
 * openKitchenTickets selects the rows, ticketOf turns each into lines and a cancellation flag, and
 * KitchenTicket::toJson gives the form sent out. One table of names serves both directions of the
 * status, so what setKitchenStatus stores is what kitchenStatusNamed reads.
 */
#include "features/waiter/data/kitchen_tickets.h"

#include "core/utils/json_field.h"

#include <cmath>

namespace morvado {

namespace {

using Json = nlohmann::ordered_json;

// 18 * 3600 seconds: a ticket made at 20:00 stays in the list until 14:00 the next day unless it
// is served first.
constexpr qint64 kOpenWindowSeconds = 64800;

constexpr std::pair<KitchenStatus, const char*> kKitchenStatusNames[] = {{KitchenStatus::newTicket, "new"},
                                                                        {KitchenStatus::preparing, "preparing"},
                                                                        {KitchenStatus::ready, "ready"},
                                                                        {KitchenStatus::served, "served"}};

// The ticket's lines as the kitchen reads them; a text that is not a list of
// lines shows none rather than hiding the ticket.
KitchenTicket ticketOf(KotTicket row) {
  KitchenTicket ticket{.row = std::move(row)};
  // The row has been moved, so its text is read from the ticket. With exceptions off, bad text
  // parses to a discarded value, which is not an array.
  const Json items = Json::parse(ticket.row.itemsJson.toStdString(), nullptr, false);
  if (!items.is_array()) return ticket;
  try {
    for (const Json& item : items) {
      if (!item.is_object()) throw JsonFieldError("a line is not an object");
      const double qty = readNumber(item, "qty").value_or(0);
      // One negative quantity marks the whole ticket: a qty of -2 sets the flag and is listed as
      // 2.
      if (qty < 0) ticket.cancellation = true;
      ticket.lines.push_back({.name = readText(item, "name").value_or(QString()), .qty = std::abs(qty)});
    }
  } catch (const JsonFieldError&) {
    // Lines read before the faulty one go too, so the kitchen never sees part of a list.
    ticket.lines.clear();
  }
  return ticket;
}

Json textOrNull(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(nullptr); }

}  // namespace

const char* kitchenStatusName(KitchenStatus status) {
  for (const auto& [value, name] : kKitchenStatusNames) {
    if (value == status) return name;
  }
  // Reached only by a value outside the table; callers get a name, never a null pointer.
  return "new";
}

std::optional<KitchenStatus> kitchenStatusNamed(const QString& name) {
  for (const auto& [value, stored] : kKitchenStatusNames) {
    if (name == QLatin1String(stored)) return value;
  }
  return std::nullopt;
}

Json KitchenTicket::toJson() const {
  Json lineList = Json::array();
  // A braced list of pairs that start with a string becomes a JSON object, not an array.
  for (const KitchenTicketLine& line : lines) lineList.push_back(Json{{"name", line.name.toStdString()}, {"qty", line.qty}});
  return Json{{"id", row.id},
              {"kotNo", row.kotNo},
              {"table", textOrNull(row.tableLabel)},
              {"createdAt", row.createdAt.toUTC().toString(Qt::ISODateWithMs).toStdString()},
              {"staff", textOrNull(row.staffName)},
              {"isAddOn", row.isAddOn},
              {"kitchenStatus", row.kitchenStatus.toStdString()},
              {"cancellation", cancellation},
              {"orderCancelled", row.status == QLatin1String("cancelled")},
              {"lines", std::move(lineList)}};
}

Task<std::vector<KitchenTicket>> openKitchenTickets(std::shared_ptr<AppDatabase> database, QDateTime now) {
  const KotTicketsTable& tickets = database->kotTickets();
  std::vector<KotTicket> rows = co_await database->select(tickets)
                                    .where(tickets.createdAt.isBiggerOrEqual(now.addSecs(-kOpenWindowSeconds)) &&
                                           tickets.kitchenStatus.notEquals(QStringLiteral("served")))
                                    .orderBy({tickets.id.asc()})
                                    .get();
  std::vector<KitchenTicket> open;
  open.reserve(rows.size());
  for (KotTicket& row : rows) open.push_back(ticketOf(std::move(row)));
  co_return open;
}

Task<void> setKitchenStatus(std::shared_ptr<AppDatabase> database, std::int64_t ticketId, KitchenStatus status,
                            QDateTime now) {
  const KotTicketsTable& tickets = database->kotTickets();
  // No order of steps is checked here: a ready ticket can be set back to new.
  KotTicketsCompanion change{.kitchenStatus = QString::fromLatin1(kitchenStatusName(status)),
                             .kitchenUpdatedAt = std::optional<QDateTime>(now)};
  co_await database->update(tickets, std::move(change), tickets.id.equals(ticketId));
}

}  // namespace morvado
