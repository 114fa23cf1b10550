// KitchenTicket: one kot_tickets row as the kitchen sees it: its lines as name
// and quantity (quantities without their sign, so a cancellation of -2 reads
// 2), its kitchen stage, and its JSON form for the kitchen screens on the LAN:
//
//   {"id":7,"kotNo":3,"table":"Table 1","createdAt":"2025-03-01T13:45:07.000Z","staff":null,
//    "isAddOn":false,"kitchenStatus":"new","cancellation":false,"orderCancelled":false,
//    "lines":[{"name":"Masala Dosa","qty":2.0}]}
#pragma once

#include "core/database/generated/kot_tickets_table.h"
#include "features/kitchen/data/kitchen_status.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>

#include <vector>

namespace morvado {

struct KitchenLine {
  QString name;
  double qty = 0;

  bool operator==(const KitchenLine&) const = default;
};

class KitchenTicket {
 public:
  explicit KitchenTicket(KotTicket row);

  const KotTicket& row() const { return row_; }
  // In the order of the ticket; none when its items cannot be read.
  const std::vector<KitchenLine>& lines() const { return lines_; }
  KitchenStatus status() const { return kitchenStatusFromStorage(row_.kitchenStatus); }
  // Items taken off the order: any negative quantity in the stored text.
  bool isCancellation() const;
  // The whole table order was cancelled.
  bool orderCancelled() const;
  // Either of the two: the kitchen must stop or remove something.
  bool isCancelled() const { return isCancellation() || orderCancelled(); }
  // Whole minutes since the ticket was made, rounded towards zero.
  qint64 waitingMinutes(const QDateTime& now) const;
  // Not cancelled, not ready yet, and waiting 15 minutes or more.
  bool isLate(const QDateTime& now) const;

  nlohmann::ordered_json toJson() const;

  bool operator==(const KitchenTicket&) const = default;

 private:
  KotTicket row_;
  std::vector<KitchenLine> lines_;
};

}  // namespace morvado
