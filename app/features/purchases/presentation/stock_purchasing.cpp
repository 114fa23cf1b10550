/*
 * Supplies the provider through which stock screens start a reorder and find the suppliers
 * location, binding both to the purchases code.
 */
#include "features/inventory/presentation/stock_purchasing.h"

#include "features/purchases/presentation/purchases_routes.h"
#include "features/purchases/presentation/reorder_flow.h"

namespace morvado {

const Provider<StockPurchasing> stockPurchasingProvider{
    "stockPurchasingProvider",
    [](Ref&) { return StockPurchasing{.reorder = runReorderFlow, .suppliersLocation = suppliersLocation()}; }};

}  // namespace morvado
