// KitchenService: the kitchen's tickets and their kitchen stages, for the
// kitchen display and the kitchen pages on the LAN. The open tickets are those
// of the last 18 hours not served yet, whatever their billing status; a ticket
// still printing is not among them.
//
//   Subscription live = kitchen->watchOpen().listen([this](const std::vector<KitchenTicket>& t) { show(t); });
//   co_await kitchen->setStatus(ticketId, KitchenStatus::ready);
#pragma once

#include "core/database/app_database.h"
#include "core/providers/core_providers.h"
#include "core/providers/provider.h"
#include "core/providers/stream_provider.h"
#include "core/utils/clock.h"
#include "core/utils/stream.h"
#include "core/utils/task.h"
#include "features/kitchen/data/kitchen_ticket.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace morvado {

class KitchenService {
 public:
  KitchenService(std::shared_ptr<AppDatabase> database, std::shared_ptr<Clock> clock)
      : database_(std::move(database)), clock_(std::move(clock)) {}

  // Oldest first; the 18 hours count back from now.
  Task<std::vector<KitchenTicket>> open() const;
  // The same list again after every change of kot_tickets; the 18 hours count
  // back from when the watch started.
  Stream<std::vector<KitchenTicket>> watchOpen() const;
  // The ticket's kitchen stage, stamped now; gives the rows changed (0 for an unknown id).
  Task<int> setStatus(std::int64_t ticketId, KitchenStatus status) const;
  // The ticket served last comes back as ready; false when none was served.
  Task<bool> recallLast() const;

 private:
  std::shared_ptr<AppDatabase> database_;
  std::shared_ptr<Clock> clock_;
};

extern const Provider<std::shared_ptr<KitchenService>> kitchenServiceProvider;

extern const StreamProvider<std::vector<KitchenTicket>> kitchenTicketsProvider;

}  // namespace morvado
