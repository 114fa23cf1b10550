// BillStockLedger: what voids and sales returns ask of the stock ledger. Each
// adjustment moves one item's stock, and its recipe's ingredients, with a
// movement each, inside the transaction of the executor it is given, so the
// stock and the bill or return it belongs to commit or roll back together.
//
//   Task<void> putting = stockLedger->adjustWithRecipe(tx, {.itemId = line.itemId.value(), .change = 2,
//                                                           .type = StockMovementType::voided, .refId = billId});
//
// The register joins it to the stock ledger by overriding billStockLedgerProvider.
#pragma once

#include "core/database/database_executor.h"
#include "core/providers/provider.h"
#include "core/utils/task.h"
#include "features/inventory/data/stock_movement_type.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace morvado {

struct StockAdjustment {
  std::int64_t itemId = 0;
  double change = 0;
  StockMovementType type = StockMovementType::edit;
  std::int64_t refId = 0;
  // The ledger trims the note and stores none for a blank one.
  std::optional<QString> note{};
  std::optional<QString> staffName{};
};

class BillStockLedger {
 public:
  virtual ~BillStockLedger() = default;
  // Fails when the stock cannot be moved; the caller's transaction then rolls back.
  virtual Task<void> adjustWithRecipe(DatabaseExecutor executor, StockAdjustment adjustment) const = 0;
};

// Stands in until the register joins the stock ledger: it moves nothing and
// fails, so no bill is voided and no return saved without its stock.
class UnjoinedStockLedger final : public BillStockLedger {
 public:
  Task<void> adjustWithRecipe(DatabaseExecutor executor, StockAdjustment adjustment) const override;
};

inline const Provider<std::shared_ptr<const BillStockLedger>> billStockLedgerProvider{
    "billStockLedgerProvider",
    [](Ref&) -> std::shared_ptr<const BillStockLedger> { return std::make_shared<UnjoinedStockLedger>(); }};

}  // namespace morvado
