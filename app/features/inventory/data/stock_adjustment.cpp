/*
 * Checks a typed stock correction and writes it. stockAdjustmentError() tests the text against the
 * item the caller holds; saveStockAdjustment() opens a transaction in which saveIn() reads the
 * item again, repeats the stock test and passes the change to StockLedger. A returned text is a
 * refusal to show, and none means no refusal.
 */
#include "features/inventory/data/stock_adjustment.h"

#include "core/database/select_query.h"
#include "domain/sell_unit.h"
#include "features/inventory/data/stock_ledger.h"

#include <cmath>

namespace morvado {

namespace {

using tables::items;

QString notEnoughStock(const Item& item) {
  return QStringLiteral("Only ") + sellUnitFromStorage(item.sellUnit).formatQtyWithUnit(item.stockQty) +
         QStringLiteral(" in stock");
}

bool takesOut(StockMovementType type) {
  return type == StockMovementType::stockOut || type == StockMovementType::damage;
}

Task<std::optional<QString>> saveIn(Transaction tx, StockAdjustment adjustment) {
  Task<std::optional<Item>> reading = tx.select(items()).where(items().id.equals(adjustment.itemId)).getSingleOrNull();
  const std::optional<Item> item = co_await std::move(reading);
  if (!item) co_return std::nullopt;
  // A count replaces the level instead of taking from it, so it leaves before the test against the
  // stock.
  if (adjustment.type == StockMovementType::count) {
    co_await StockLedger::setTo(tx, adjustment.itemId, adjustment.note, adjustment.staffName, adjustment.quantity);
    co_return std::nullopt;
  }
  // With 8 in stock when the quantity was typed and 4 sold since, taking out 5 is refused here, as
  // 4 - 5 is below 0. Items of unlimited stock skip the test; StockLedger::adjust writes nothing
  // for them.
  if (takesOut(adjustment.type) && !item->unlimitedStock && item->stockQty - adjustment.quantity < 0) {
    co_return notEnoughStock(*item);
  }
  const StockChange change{.itemId = adjustment.itemId,
                           .delta = takesOut(adjustment.type) ? -adjustment.quantity : adjustment.quantity,
                           .type = adjustment.type,
                           .note = adjustment.note,
                           .staffName = adjustment.staffName};
  Task<std::optional<double>> adjusting = StockLedger::adjust(tx, change);
  co_await std::move(adjusting);
  co_return std::nullopt;
}

}  // namespace

std::optional<double> parseStockQuantity(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

double stockAfterAdjustment(StockMovementType type, double stock, double quantity) {
  if (type == StockMovementType::count) return quantity;
  return takesOut(type) ? stock - quantity : stock + quantity;
}

std::optional<QString> stockAdjustmentError(const Item& item, StockMovementType type, const QString& quantityText) {
  const std::optional<double> quantity = parseStockQuantity(quantityText);
  // 0 is valid only as a count, where it means that none are left.
  if (!quantity || *quantity < 0 || (*quantity == 0 && type != StockMovementType::count)) {
    return QStringLiteral("Enter a quantity");
  }
  const SellUnit unit = sellUnitFromStorage(item.sellUnit);
  if (!unit.isDecimal && std::floor(*quantity) != *quantity) {
    return QString::fromUtf8(unit.label) + QStringLiteral(" must be a whole number");
  }
  if (stockAfterAdjustment(type, item.stockQty, *quantity) < 0) return notEnoughStock(item);
  return std::nullopt;
}

Task<std::optional<QString>> saveStockAdjustment(DatabaseExecutor db, StockAdjustment adjustment) {
  // The lambda hands saveIn() its own copy of the adjustment, so the coroutine refers to no
  // capture after it suspends.
  Task<std::optional<QString>> saving =
      db.transaction([adjustment](Transaction tx) { return saveIn(std::move(tx), adjustment); });
  co_return co_await std::move(saving);
}

}  // namespace morvado
