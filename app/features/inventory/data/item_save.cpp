#include "features/inventory/data/item_save.h"

#include "core/database/select_query.h"
#include "core/utils/double_text.h"
#include "domain/pos_validators.h"
#include "features/inventory/data/item_order.h"
#include "features/inventory/data/stock_ledger.h"
#include "features/notifications/data/app_notifier.h"

#include <algorithm>
#include <cmath>

namespace morvado {

namespace {

using tables::items;

std::optional<double> number(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok) return std::nullopt;
  return value;
}

// Not a number or below 0 is 0; above the largest price, the largest price.
double boundedPrice(const QString& text) {
  const double value = number(text).value_or(0);
  if (std::isnan(value) || value < 0) return 0;
  return std::min(value, kMaxItemPrice);
}

double finiteOrZero(const QString& text) {
  const double value = number(text).value_or(0);
  return std::isfinite(value) ? value : 0;
}

std::optional<double> optionalNumber(const QString& text) {
  const std::optional<double> value = number(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

ItemsCompanion rowOf(const ItemValues& values, std::int64_t sortOrder) {
  return ItemsCompanion{.name = values.name,
                        .code = std::optional<QString>(values.code),
                        .categoryId = values.categoryId,
                        .price = values.price,
                        .taxPercent = values.taxPercent,
                        .discountPercent = values.discountPercent,
                        .discountAmount = values.discountAmount,
                        .hsnCode = values.hsnCode,
                        .imagePath = values.imagePath,
                        .unlimitedStock = values.unlimitedStock,
                        .sortOrder = sortOrder,
                        .priceIncludesTax = values.priceIncludesTax,
                        .sellUnit = values.sellUnit,
                        .costPrice = values.costPrice,
                        .lowStockThreshold = values.lowStockThreshold};
}

Task<std::int64_t> insertIn(Transaction tx, ItemSave save) {
  const ItemValues& values = save.values;
  const std::int64_t sortOrder = co_await nextItemSortOrder(tx, values.categoryId);
  ItemsCompanion row = rowOf(values, sortOrder);
  row.stockQty = values.unlimitedStock ? 0.0 : values.stockQty;
  Task<std::int64_t> inserting = tx.insert(items(), row);
  const std::int64_t id = co_await std::move(inserting);
  if (!values.unlimitedStock) {
    co_await StockLedger::record(tx, id, StockMovementType::stockIn, values.stockQty, values.stockQty,
                                 QStringLiteral("Opening stock"), save.staffName);
  }
  co_await writeItemPresets(tx, id, save.presets);
  co_return id;
}

Task<std::int64_t> updateIn(Transaction tx, ItemSave save) {
  const Item& original = *save.original;
  const ItemValues& values = save.values;
  Task<std::optional<Item>> reading = tx.select(items()).where(items().id.equals(original.id)).getSingleOrNull();
  const std::optional<Item> current = co_await std::move(reading);
  if (!current) throw ItemSaveRefused("This product was deleted meanwhile.");
  const std::int64_t sortOrder = current->categoryId == values.categoryId
                                     ? current->sortOrder
                                     : co_await nextItemSortOrder(tx, values.categoryId);
  ItemsCompanion row = rowOf(values, sortOrder);
  // A level that was not tracked before has no sales to keep: it is set as typed.
  if (!values.unlimitedStock && original.unlimitedStock) row.stockQty = values.stockQty;
  Task<int> updating = tx.update(items(), row, items().id.equals(original.id));
  co_await std::move(updating);
  const double change = values.stockQty - original.stockQty;
  if (values.unlimitedStock || original.unlimitedStock || change == 0) {
    co_await AppNotifier::checkItemStock(tx, original.id);
  } else {
    Task<std::optional<double>> adjusting = StockLedger::adjust(
        tx, {.itemId = original.id, .delta = change, .type = StockMovementType::edit, .staffName = save.staffName});
    co_await std::move(adjusting);
  }
  co_await writeItemPresets(tx, original.id, save.presets);
  co_return original.id;
}

}  // namespace

QString itemNumberText(double value) { return doubleToText(value); }

ItemFormReading readItemForm(const ItemForm& form, const std::optional<Item>& original, const QDateTime& now) {
  const QString name = form.name.trimmed();
  if (name.isEmpty() || !form.categoryId) return {.values = std::nullopt, .error = "Product name and category are required."};
  ItemValues values;
  values.name = name;
  values.categoryId = *form.categoryId;
  values.sellUnit = form.sellUnit;
  values.price = boundedPrice(form.price);
  values.unlimitedStock = form.unlimitedStock;
  values.stockQty = form.unlimitedStock ? (original ? original->stockQty : 0.0) : finiteOrZero(form.stock);
  if (!form.unlimitedStock && values.stockQty < 0) {
    return {.values = std::nullopt, .error = "Stock quantity cannot be negative."};
  }
  values.taxPercent = PosValidators::clampTaxPercent(number(form.taxPercent).value_or(0));
  const double wholesale = boundedPrice(form.wholesale);
  if (wholesale > 0) values.wholesalePrice = wholesale;
  values.discountPercent = finiteOrZero(form.discountPercent);
  values.discountAmount = finiteOrZero(form.discountAmount);
  const QString hsn = form.hsnCode.trimmed();
  if (!hsn.isEmpty()) values.hsnCode = hsn;
  if (std::optional<QString> fault = PosValidators::validateHsn(values.hsnCode)) {
    return {.values = std::nullopt, .error = *fault};
  }
  values.costPrice = optionalNumber(form.costPrice);
  values.lowStockThreshold = optionalNumber(form.lowStockThreshold);
  values.priceIncludesTax = form.priceIncludesTax;
  const QString code = form.code.trimmed();
  values.code = code.isEmpty() ? QStringLiteral("ITEM-") + QString::number(now.toMSecsSinceEpoch()) : code;
  values.imagePath = form.imagePath;
  return {.values = values, .error = std::nullopt};
}

Task<std::int64_t> saveCatalogueItem(DatabaseExecutor db, ItemSave save) {
  const bool isNew = !save.original.has_value();
  Task<std::int64_t> saving = db.transaction([save, isNew](Transaction tx) {
    return isNew ? insertIn(std::move(tx), save) : updateIn(std::move(tx), save);
  });
  co_return co_await std::move(saving);
}

Task<void> releaseItemPicture(DatabaseExecutor db, std::shared_ptr<ItemImageStorage> store, QString path) {
  if (!store->holds(path)) co_return;
  Task<std::vector<Item>> reading = db.select(items()).where(items().imagePath.equals(path)).limit(1).get();
  const std::vector<Item> users = co_await std::move(reading);
  if (!users.empty()) co_return;
  co_await store->removeFile(path);
}

}  // namespace morvado
