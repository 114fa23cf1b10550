// A scanned or typed code becomes a catalogue item: the shop's own item with
// that code, or, for a retail barcode not in the catalogue, a product of Open
// Food Facts that the cashier confirms with a price and that is then created
// in the category "Scanned Products". Only codes of 8 to 14 digits go online.
#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "features/hardware/data/open_food_facts_api.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <variant>

namespace morvado {

inline const QString kScannedProductsCategory = QStringLiteral("Scanned Products");

struct BarcodeResolveFound {
  Item item;
};
struct BarcodeResolveNotFound {
  QString code;  // empty for an empty input
};
struct BarcodeResolveCancelled {};
using BarcodeResolveResult = std::variant<BarcodeResolveFound, BarcodeResolveNotFound, BarcodeResolveCancelled>;

// What the cashier confirms in the import dialog.
struct OffImportResult {
  QString name;  // at most 100 characters
  double price = 0;
  std::int64_t categoryId = 0;
  bool unlimitedStock = false;
};
// Shows the import dialog with the category chosen; none when it is dismissed.
using OffImportPrompt = std::function<Task<std::optional<OffImportResult>>(std::int64_t categoryId, OffProduct product)>;

// 8 to 14 digits and nothing else, once trimmed.
bool looksLikeBarcode(const QString& text);

class BarcodeScanService {
 public:
  BarcodeScanService() = delete;

  // The item whose code is the trimmed text exactly, inactive ones too.
  static Task<std::optional<Item>> findLocalItem(std::shared_ptr<AppDatabase> database, QString text);
  // `screen` is the calling screen: once it is gone the result is cancelled. The container must outlive the task.
  static Task<BarcodeResolveResult> resolve(QString code, QPointer<QObject> screen, ProviderContainer* container,
                                            OffImportPrompt prompt);
  static Task<std::int64_t> getOrCreateScannedCategory(std::shared_ptr<AppDatabase> database);
  static Task<Item> saveOffProductToInventory(std::int64_t categoryId, std::shared_ptr<AppDatabase> database,
                                              QString name, OffProduct product, bool unlimitedStock, double price);
};

}  // namespace morvado
