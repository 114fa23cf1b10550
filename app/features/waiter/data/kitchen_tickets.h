// The kitchen screens' view of kot_tickets: the open tickets of the last 18
// hours that are not served, oldest first, and the step of one ticket to its
// next kitchen status.
//
//   std::vector<KitchenTicket> open = co_await openKitchenTickets(database, clock->now());
//   co_await setKitchenStatus(database, ticketId, KitchenStatus::ready, clock->now());
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/kot_tickets_table.h"
#include "core/utils/task.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

enum class KitchenStatus { newTicket, preparing, ready, served };

const char* kitchenStatusName(KitchenStatus status);
// Only the exact names "new", "preparing", "ready" and "served".
std::optional<KitchenStatus> kitchenStatusNamed(const QString& name);

struct KitchenTicketLine {
  QString name;
  double qty = 0;  // without its sign
};

struct KitchenTicket {
  KotTicket row;
  std::vector<KitchenTicketLine> lines;
  bool cancellation = false;  // the ticket takes items back

  // "id", "kotNo", "table", "createdAt" (UTC, ISO-8601), "staff", "isAddOn",
  // "kitchenStatus", "cancellation", "orderCancelled", "lines".
  nlohmann::ordered_json toJson() const;
};

Task<std::vector<KitchenTicket>> openKitchenTickets(std::shared_ptr<AppDatabase> database, QDateTime now);
// Nothing happens for an id no ticket has.
Task<void> setKitchenStatus(std::shared_ptr<AppDatabase> database, std::int64_t ticketId, KitchenStatus status,
                            QDateTime now);

}  // namespace morvado
