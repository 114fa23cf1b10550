/*
 * Turns the editor's text fields into checked values and writes them to the database. readItemForm
 * stops at the first fault; a reading without one goes to saveCatalogueItem, which runs insertIn
 * or updateIn inside a single transaction, presets included. The wholesale price is only read and
 * checked here, as the save does not write it. releaseItemPicture belongs after the save, because
 * it looks for rows that still name the old file.
 */
#include "features/inventory/data/item_save.h"

#include "core/database/select_query.h"
#include "core/utils/double_text.h"
#include "domain/amount_checks.h"
#include "domain/decimal_text.h"
#include "domain/pos_validators.h"
#include "features/inventory/data/item_order.h"
#include "features/inventory/data/stock_ledger.h"
#include "features/notifications/data/app_notifier.h"

#include <algorithm>
#include <cmath>

namespace morvado {

namespace {

using tables::items;

// A number typed into the editor: an empty field gives `blank`; text that is not a number is refused with a
// sentence starting with `what`, never read as 0.
struct TypedNumber {
  // Empty when `fault` is set, or when the field was blank and `blank` was none. Callers therefore
  // test `fault` before they dereference this.
  std::optional<double> value;
  std::optional<QString> fault;
};

TypedNumber typedNumber(const QString& text, const QString& what, std::optional<double> blank) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return {blank, std::nullopt};
  bool ok = false;
  const double value = trimmed.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return {std::nullopt, what + QStringLiteral(" is not a number.")};
  return {value, std::nullopt};
}

// The checks' sentences, as the editor shows its messages.
std::optional<QString> asMessage(const std::optional<QString>& fault) {
  if (!fault) return std::nullopt;
  return *fault + QLatin1Char('.');
}

// The stock level is not set here. insertIn and updateIn add it where the typed level may be
// written directly; in other edits the ledger moves it.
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
  // `save` is a by-value parameter, so this reference points into the coroutine's own frame and
  // stays valid across each co_await.
  const ItemValues& values = save.values;
  const std::int64_t sortOrder = co_await nextItemSortOrder(tx, values.categoryId);
  ItemsCompanion row = rowOf(values, sortOrder);
  row.stockQty = values.unlimitedStock ? 0.0 : values.stockQty;
  Task<std::int64_t> inserting = tx.insert(items(), row);
  // The ledger entry and the presets need the new id, so the row goes in first.
  const std::int64_t id = co_await std::move(inserting);
  if (!values.unlimitedStock) {
    // The row already carries the opening level, and this entry records where it came from. It is
    // made for an opening stock of 0 too.
    co_await StockLedger::record(tx, id, StockMovementType::stockIn, values.stockQty, values.stockQty,
                                 QStringLiteral("Opening stock"), save.staffName);
  }
  co_await writeItemPresets(tx, id, save.presets);
  co_return id;
}

Task<std::int64_t> updateIn(Transaction tx, ItemSave save) {
  const Item& original = *save.original;
  const ItemValues& values = save.values;
  // `original` is as old as the dialog, so the row is read again to learn whether it still exists
  // and which category and position it has now.
  Task<std::optional<Item>> reading = tx.select(items()).where(items().id.equals(original.id)).getSingleOrNull();
  const std::optional<Item> current = co_await std::move(reading);
  if (!current) throw ItemSaveRefused("This product was deleted meanwhile.");
  // An item that stays in its category keeps its stored position, even one given by a reorder
  // while the dialog was open. One that changes category goes to the end of the new one.
  const std::int64_t sortOrder = current->categoryId == values.categoryId
                                     ? current->sortOrder
                                     : co_await nextItemSortOrder(tx, values.categoryId);
  ItemsCompanion row = rowOf(values, sortOrder);
  // A level that was not tracked before has no sales to keep: it is set as typed.
  if (!values.unlimitedStock && original.unlimitedStock) row.stockQty = values.stockQty;
  Task<int> updating = tx.update(items(), row, items().id.equals(original.id));
  co_await std::move(updating);
  // The dialog opened at 10 and 15 was typed, so the change is 5. If 3 were sold meanwhile, the
  // stored 7 becomes 12, where writing 15 would lose the sale.
  const double change = values.stockQty - original.stockQty;
  // No movement is due when the item is or was unlimited, or when the level was not changed. The
  // stock check still runs, since the edit may have changed the low stock level.
  if (values.unlimitedStock || original.unlimitedStock || change == 0) {
    co_await AppNotifier::checkItemStock(tx, original.id);
  } else {
    Task<std::optional<double>> adjusting = StockLedger::adjust(
        tx, {.itemId = original.id, .delta = change, .type = StockMovementType::edit, .staffName = save.staffName});
    co_await std::move(adjusting);
  }
  // This runs on each edit, so an empty list removes the presets the item had.
  co_await writeItemPresets(tx, original.id, save.presets);
  co_return original.id;
}

}  // namespace

QString itemNumberText(double value) { return doubleToText(value); }

// Exactly one of `values` and `error` is set in the result. The order of the checks decides which
// message the user sees when several fields are wrong.
ItemFormReading readItemForm(const ItemForm& form, const std::optional<Item>& original, const QDateTime& now) {
  const QString name = form.name.trimmed();
  if (name.isEmpty() || !form.categoryId) return {.values = std::nullopt, .error = "Product name and category are required."};
  // size() counts UTF-16 units, so an emoji outside the basic plane uses two of the hundred.
  if (name.size() > kMaxItemNameLength) {
    return {.values = std::nullopt,
            .error = QStringLiteral("The product name can have at most %1 characters.").arg(kMaxItemNameLength)};
  }
  ItemValues values;
  values.name = name;
  values.categoryId = *form.categoryId;
  values.sellUnit = form.sellUnit;
  const auto refuse = [](const QString& message) { return ItemFormReading{.values = std::nullopt, .error = message}; };

  // With 0.0 for a blank field, `value` is set whenever there is no fault, so it can be
  // dereferenced below.
  const TypedNumber price = typedNumber(form.price, QStringLiteral("The price"), 0.0);
  if (price.fault) return refuse(*price.fault);
  if (auto fault = asMessage(priceFault(*price.value, QStringLiteral("The price")))) return refuse(*fault);
  values.price = *price.value;

  values.unlimitedStock = form.unlimitedStock;
  if (form.unlimitedStock) {
    // The typed stock is ignored for an unlimited item. An edit carries the opened level along,
    // but updateIn leaves the stored one untouched.
    values.stockQty = original ? original->stockQty : 0.0;
  } else {
    const TypedNumber stock = typedNumber(form.stock, QStringLiteral("The stock quantity"), 0.0);
    if (stock.fault) return refuse(*stock.fault);
    if (*stock.value < 0) return refuse(QStringLiteral("Stock quantity cannot be negative."));
    // 0.125 is accepted and 0.1255 refused.
    if (!hasAtMostDecimals(*stock.value, 3)) {
      return refuse(QStringLiteral("The stock quantity can have at most three decimals."));
    }
    values.stockQty = *stock.value;
  }

  const TypedNumber tax = typedNumber(form.taxPercent, QStringLiteral("The tax rate"), 0.0);
  if (tax.fault) return refuse(*tax.fault);
  if (auto fault = asMessage(percentFault(*tax.value, QStringLiteral("The tax rate")))) return refuse(*fault);
  values.taxPercent = *tax.value;

  const TypedNumber wholesale = typedNumber(form.wholesale, QStringLiteral("The wholesale price"), 0.0);
  if (wholesale.fault) return refuse(*wholesale.fault);
  if (auto fault = asMessage(priceFault(*wholesale.value, QStringLiteral("The wholesale price")))) {
    return refuse(*fault);
  }
  // Blank and 0 both leave the wholesale price at none, which stands for removing it.
  if (*wholesale.value > 0) values.wholesalePrice = *wholesale.value;

  const TypedNumber discountPercent = typedNumber(form.discountPercent, QStringLiteral("The discount"), 0.0);
  if (discountPercent.fault) return refuse(*discountPercent.fault);
  if (auto fault = asMessage(percentFault(*discountPercent.value, QStringLiteral("The discount")))) {
    return refuse(*fault);
  }
  values.discountPercent = *discountPercent.value;

  const TypedNumber discountAmount = typedNumber(form.discountAmount, QStringLiteral("The discount amount"), 0.0);
  if (discountAmount.fault) return refuse(*discountAmount.fault);
  if (auto fault = asMessage(priceFault(*discountAmount.value, QStringLiteral("The discount amount")))) {
    return refuse(*fault);
  }
  values.discountAmount = *discountAmount.value;

  const QString hsn = form.hsnCode.trimmed();
  if (!hsn.isEmpty()) values.hsnCode = hsn;
  // This message is returned as it comes, without the full stop that asMessage adds to the others.
  if (std::optional<QString> fault = PosValidators::validateHsn(values.hsnCode)) {
    return {.values = std::nullopt, .error = *fault};
  }
  // A blank cost stays none and is kept apart from a typed 0, so the price check runs only when
  // there is a value.
  const TypedNumber cost = typedNumber(form.costPrice, QStringLiteral("The cost price"), std::nullopt);
  if (cost.fault) return refuse(*cost.fault);
  if (cost.value) {
    if (auto fault = asMessage(priceFault(*cost.value, QStringLiteral("The cost price")))) return refuse(*fault);
  }
  values.costPrice = cost.value;
  const TypedNumber lowStock = typedNumber(form.lowStockThreshold, QStringLiteral("The low stock level"), std::nullopt);
  if (lowStock.fault) return refuse(*lowStock.fault);
  values.lowStockThreshold = lowStock.value;
  values.priceIncludesTax = form.priceIncludesTax;
  const QString code = form.code.trimmed();
  // A clock at 1700000000000 ms gives "ITEM-1700000000000". Clearing the code of an existing item
  // also gives it a new generated one.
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
  // A path that the store does not hold is left alone.
  if (!store->holds(path)) co_return;
  // One row that names the file is enough to keep it. Run before the save commits, this would find
  // the edited item's own row and leave the file behind.
  Task<std::vector<Item>> reading = db.select(items()).where(items().imagePath.equals(path)).limit(1).get();
  const std::vector<Item> users = co_await std::move(reading);
  if (!users.empty()) co_return;
  co_await store->removeFile(path);
}

}  // namespace morvado
