// Where opening a stock notice leads: the stock screen, which opens over the
// current screen, or the items for a member who may not manage. Both pages are
// inventory's, which stands above notifications and supplies them
// (features/inventory/presentation/stock_notice_destination.cpp).
#pragma once

#include "core/providers/provider.h"

#include <QString>

namespace morvado {

struct StockNoticeDestination {
  QString stockScreen;  // without a filter: a notice's route that begins with it leads there
  QString items;
};

extern const Provider<StockNoticeDestination> stockNoticeDestinationProvider;

}  // namespace morvado
