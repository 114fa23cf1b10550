// A manager's correction of one item's stock: stock in, stock out, damaged or
// a physical count. The typed quantity is checked in a fixed order and the
// change is written through the ledger against the stock current at the save,
// so a sale made while the dialog was open is never overwritten.
//
//   std::optional<QString> error = stockAdjustmentError(item, StockMovementType::stockOut, "5");
//   std::optional<QString> refused = co_await saveStockAdjustment(db, {.itemId = id, .type = ..., .quantity = 5});
#pragma once

#include "core/database/database_executor.h"
#include "core/database/generated/items_table.h"
#include "features/inventory/data/stock_movement_type.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace morvado {

// The kinds the adjustment offers, in the order of its chips.
inline constexpr std::array<StockMovementType::Value, 4> kStockAdjustmentKinds{
    StockMovementType::stockIn, StockMovementType::stockOut, StockMovementType::damage, StockMovementType::count};

struct StockAdjustment {
  std::int64_t itemId = 0;
  StockMovementType type = StockMovementType::stockIn;
  double quantity = 0;
  QString note;
  std::optional<QString> staffName{};
};

// The trimmed text as a decimal number; none for anything else ("1.2.3", "").
std::optional<double> parseStockQuantity(const QString& text);
// The stock the kind leaves: stock + q in, q counted, stock − q out or damaged.
double stockAfterAdjustment(StockMovementType type, double stock, double quantity);
// The first fault of the typed quantity against the item, or none.
std::optional<QString> stockAdjustmentError(const Item& item, StockMovementType type, const QString& quantityText);
// Writes the adjustment in one transaction; a stock out or damage is checked
// again against the stock read there and refused with its sentence.
Task<std::optional<QString>> saveStockAdjustment(DatabaseExecutor db, StockAdjustment adjustment);

}  // namespace morvado
