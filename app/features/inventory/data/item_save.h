// The item editor's save: the typed form is read into values (clamped, or the
// first fault's sentence), then the row, its opening stock or stock change and
// its price presets are written in one transaction.
//
//   ItemFormReading read = readItemForm(form, original, clock->now());
//   if (read.error) { show(*read.error); co_return; }
//   std::int64_t id = co_await saveCatalogueItem(db, {.original = original, .values = *read.values, .presets = pairs});
//
// A changed stock goes through the ledger as the difference between the typed
// level and the one the dialog opened with, applied to the level at the save:
// a sale made while the dialog was open stays counted.
#pragma once

#include "core/database/database_executor.h"
#include "core/database/generated/items_table.h"
#include "features/inventory/data/item_image_storage.h"
#include "features/inventory/data/item_price_preset_repository.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace morvado {

// The longest name the items table holds.
inline constexpr int kMaxItemNameLength = 100;

// The editor's fields as typed.
struct ItemForm {
  QString name;
  QString code;
  std::optional<std::int64_t> categoryId{};
  QString sellUnit = QStringLiteral("NOS");
  QString price;
  QString wholesale;
  QString stock = QStringLiteral("0");
  bool unlimitedStock = false;
  QString costPrice;
  QString lowStockThreshold;
  QString taxPercent = QStringLiteral("0.0");
  QString hsnCode;
  bool priceIncludesTax = false;
  QString discountPercent = QStringLiteral("0.0");
  QString discountAmount = QStringLiteral("0.0");
  std::optional<QString> imagePath{};
};

struct ItemValues {
  QString name;
  QString code;
  std::int64_t categoryId = 0;
  QString sellUnit;
  double price = 0;
  std::optional<double> wholesalePrice{};  // none removes it
  double stockQty = 0;
  bool unlimitedStock = false;
  std::optional<double> costPrice{};
  std::optional<double> lowStockThreshold{};
  double taxPercent = 0;
  std::optional<QString> hsnCode{};
  bool priceIncludesTax = false;
  double discountPercent = 0;
  double discountAmount = 0;
  std::optional<QString> imagePath{};
};

struct ItemFormReading {
  std::optional<ItemValues> values;
  std::optional<QString> error;
};

// `original` is the item as the dialog opened it (none for a new one); `now`
// names a blank code "ITEM-<ms since the epoch>". Codes are stored trimmed.
ItemFormReading readItemForm(const ItemForm& form, const std::optional<Item>& original, const QDateTime& now);

// An item's number as the editor writes it: 12 is "12.0".
QString itemNumberText(double value);

struct ItemSave {
  std::optional<Item> original;
  ItemValues values;
  std::vector<PricePresetPair> presets;
  std::optional<QString> staffName{};
};

class ItemSaveRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Gives the item's id. An item deleted while the dialog was open is refused
// (ItemSaveRefused) rather than written again.
Task<std::int64_t> saveCatalogueItem(DatabaseExecutor db, ItemSave save);

// After a save that gave the item another picture or none: the old file goes
// from the picture store once no item points to it any more.
Task<void> releaseItemPicture(DatabaseExecutor db, std::shared_ptr<ItemImageStorage> store, QString path);

}  // namespace morvado
