// What a finished checkout gives its caller: the stored bill for the receipt,
// and the lines the kitchen still has to hear about for the KOT.
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "features/billing/data/cart_item.h"
#include "domain/order_type.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace morvado {

struct CheckoutResult {
  Bill bill;
  std::vector<BillItem> items;  // as inserted, with their ids
  // A table's lines not sent to the kitchen yet; a counter bill's every line.
  std::vector<CartItem> kotItems;
  std::optional<QString> kotTable;
  std::optional<OrderType> kotOrderType;
  // Steps after the bill was stored that failed (customer points, the table's
  // release): the bill stands; each sentence is for the cashier.
  QStringList followUpFailures;
};

}  // namespace morvado
