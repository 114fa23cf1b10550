// TableService: the kitchen side of an order. printKot numbers a ticket for
// the day, prints it and records it; a ticket that did not print is not
// recorded and its number is used again.
//
//   std::int64_t kot = co_await container.read(tableServiceProvider)
//                           ->printKot(lines, OrderType::dineIn, "Asha", {.billId = bill.id, .tableLabel = "T4"});
#pragma once

#include "core/providers/provider.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/billing/data/cart_item.h"
#include "features/billing/data/order_type.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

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

  // The KOT number used. Printing and database errors reach the caller.
  Task<std::int64_t> printKot(std::vector<CartItem> lines, std::optional<OrderType> orderType,
                              std::optional<QString> staffName, KotTicketOptions options = {}) const;

 private:
  ProviderContainer& container_;
};

inline const Provider<std::shared_ptr<TableService>> tableServiceProvider{
    "tableServiceProvider", [](Ref& ref) { return std::make_shared<TableService>(ref.container()); }};

}  // namespace morvado
