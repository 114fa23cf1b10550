// The stock notices' source: which items want one, what it says and where it
// leads. The stock rule is inventory's, which stands above notifications and
// supplies it (features/inventory/data/stock_notice_source.cpp). The notifier
// runs inside the stock change's transaction, where no container is at hand,
// so the source is one constant of the program.
#pragma once

#include "core/database/expression.h"
#include "core/database/generated/items_table.h"
#include "features/notifications/data/app_notifier.h"

#include <optional>

namespace morvado {

struct StockNoticeSource {
  // The notice the item's stock wants now, keyed AppNotifier::stockKey; none when it wants none.
  std::optional<Notice> (*noticeOf)(const Item& item);
  // The items a scan reads: every one that may want a notice; noticeOf still decides.
  Expression (*mayWantNotice)();
};

extern const StockNoticeSource stockNoticeSource;

}  // namespace morvado
