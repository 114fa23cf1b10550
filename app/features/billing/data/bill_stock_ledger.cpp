/*
 * Refuses every stock adjustment; the trailing co_return makes it a coroutine, so the error
 * travels in the task.
 */
#include "features/billing/data/bill_stock_ledger.h"

#include <stdexcept>

namespace morvado {

Task<void> UnjoinedStockLedger::adjustWithRecipe(DatabaseExecutor, StockAdjustment) const {
  throw std::logic_error("The stock ledger is not joined to billing");
  co_return;
}

}  // namespace morvado
