/*
 * Provides the stock and items locations that stock notices lead to, taking both from the
 * inventory routes when the provider is built.
 */
#include "features/notifications/presentation/stock_notice_destination.h"

#include "features/inventory/presentation/inventory_routes.h"

namespace morvado {

const Provider<StockNoticeDestination> stockNoticeDestinationProvider{
    "stockNoticeDestinationProvider",
    [](Ref&) { return StockNoticeDestination{.stockScreen = stockLocation(), .items = itemsLocation()}; }};

}  // namespace morvado
