/*
 * Reads the kitchen's open tickets from the database and writes their stages back. The one-off
 * list and the live list share one query, so both apply the same filters, and their rows pass
 * through the same conversion to KitchenTicket. Each stage change is written together with a time
 * stamp, and recallLast sorts by that stamp to find the ticket to bring back.
 */
#include "features/kitchen/data/kitchen_service.h"

#include "core/database/generated/kot_tickets_table.h"
#include "core/database/select_query.h"
#include "features/kitchen/data/kot_tickets.h"

namespace morvado {

namespace {

constexpr qint64 kKitchenWindowSeconds = 18 * 60 * 60;

// The cutoff is worked out once, from the `now` passed in, and is inclusive: at 10:00 a ticket
// made at 16:00 the day before is still listed, one from 15:59 is not. Tickets still printing are
// left out by their billing status, not their kitchen stage.
SelectQuery<KotTicketsTable> openTicketsQuery(const AppDatabase& database, const QDateTime& now) {
  const KotTicketsTable& tickets = database.kotTickets();
  return database.select(tickets)
      .where(tickets.createdAt.isBiggerOrEqual(now.addSecs(-kKitchenWindowSeconds)) &&
             tickets.kitchenStatus.notEquals(kitchenStatusStorage(KitchenStatus::served)) &&
             tickets.status.notEquals(kKotPrinting))
      .orderBy({tickets.id.asc()});
}

std::vector<KitchenTicket> kitchenTicketsOf(const std::vector<KotTicket>& rows) {
  std::vector<KitchenTicket> tickets;
  tickets.reserve(rows.size());
  for (const KotTicket& row : rows) tickets.emplace_back(row);
  return tickets;
}

}  // namespace

Task<std::vector<KitchenTicket>> KitchenService::open() const {
  // The coroutine's own copy keeps the database alive through the wait, even if this service goes
  // away meanwhile.
  auto database = database_;
  Task<std::vector<KotTicket>> reading = openTicketsQuery(*database, clock_->now()).get();
  co_return kitchenTicketsOf(co_await std::move(reading));
}

Stream<std::vector<KitchenTicket>> KitchenService::watchOpen() const {
  return openTicketsQuery(*database_, clock_->now()).watch().map(kitchenTicketsOf);
}

Task<int> KitchenService::setStatus(std::int64_t ticketId, KitchenStatus status) const {
  auto database = database_;
  const KotTicketsTable& tickets = database->kotTickets();
  KotTicketsCompanion change{.kitchenStatus = kitchenStatusStorage(status),
                             .kitchenUpdatedAt = std::optional<QDateTime>(clock_->now())};
  Task<int> updating = database->update(tickets, std::move(change), tickets.id.equals(ticketId));
  co_return co_await std::move(updating);
}

Task<bool> KitchenService::recallLast() const {
  auto database = database_;
  const KotTicketsTable& tickets = database->kotTickets();
  // The id settles equal stamps: if tickets 7 and 8 were served at the same instant, 8 comes back
  // first.
  Task<std::vector<KotTicket>> reading =
      database->select(tickets)
          .where(tickets.kitchenStatus.equals(kitchenStatusStorage(KitchenStatus::served)))
          .orderBy({tickets.kitchenUpdatedAt.desc(), tickets.id.desc()})
          .limit(1)
          .get();
  const std::vector<KotTicket> served = co_await std::move(reading);
  if (served.empty()) co_return false;
  // Once ready, the ticket no longer matches the query above, so calling again goes on to the one
  // served before it.
  Task<int> updating = setStatus(served.front().id, KitchenStatus::ready);
  co_await std::move(updating);
  co_return true;
}

const Provider<std::shared_ptr<KitchenService>> kitchenServiceProvider{
    "kitchenServiceProvider", [](Ref& ref) {
      return std::make_shared<KitchenService>(ref.watch(appDatabaseProvider), ref.read(clockProvider));
    }};

const StreamProvider<std::vector<KitchenTicket>> kitchenTicketsProvider{
    "kitchenTicketsProvider", [](Ref& ref) { return ref.watch(kitchenServiceProvider)->watchOpen(); },
    Disposal::AutoDispose};

}  // namespace morvado
