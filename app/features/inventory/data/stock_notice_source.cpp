#include "features/notifications/data/stock_notice_source.h"

#include "domain/sell_unit.h"
#include "features/inventory/data/stock_status.h"

namespace morvado {

namespace {

// Active, tracked items at or below their low-stock level; out of stock at 0 and below.
std::optional<NotificationKind> stockKindOf(const Item& item) {
  if (!item.isActive || item.unlimitedStock) return std::nullopt;
  if (item.stockQty <= 0) return NotificationKind::outOfStock;
  if (item.stockQty <= effectiveLowStockThreshold(item)) return NotificationKind::lowStock;
  return std::nullopt;
}

std::optional<Notice> stockNoticeOf(const Item& item) {
  const std::optional<NotificationKind> kind = stockKindOf(item);
  if (!kind) return std::nullopt;
  if (*kind == NotificationKind::outOfStock) {
    return Notice{.title = QStringLiteral("Out of stock: ") + item.name,
                  .kind = *kind,
                  .dedupeKey = AppNotifier::stockKey(item.id),
                  .body = QStringLiteral("No stock left. Reorder or restock this item."),
                  .route = QStringLiteral("/stock?filter=out")};
  }
  const SellUnit unit = sellUnitFromStorage(item.sellUnit);
  // The body carries the quantity, so each change of a low item updates its notice in place.
  return Notice{.title = QStringLiteral("Low stock: ") + item.name,
                .kind = *kind,
                .dedupeKey = AppNotifier::stockKey(item.id),
                .body = unit.formatQtyWithUnit(item.stockQty) + QStringLiteral(" left (alert at ") +
                        unit.formatQty(effectiveLowStockThreshold(item)) + QStringLiteral(")"),
                .route = QStringLiteral("/stock?filter=low")};
}

// Active, tracked and at or below their level or 0. The stock rule still
// decides; a stock that is not a number compares false here as it does there.
Expression mayWantStockNotice() {
  const ItemsTable& items = tables::items();
  const Expression atOrBelowLevel(
      QStringLiteral("%1 <= COALESCE(%2, ?)").arg(items.stockQty.qualifiedName(), items.lowStockThreshold.qualifiedName()),
      {SqlValue(kDefaultLowStockThreshold)});
  return items.isActive.equals(true) && items.unlimitedStock.equals(false) &&
         (items.stockQty.isSmallerOrEqual(0.0) || atOrBelowLevel);
}

}  // namespace

const StockNoticeSource stockNoticeSource{.noticeOf = stockNoticeOf, .mayWantNotice = mayWantStockNotice};

}  // namespace morvado
