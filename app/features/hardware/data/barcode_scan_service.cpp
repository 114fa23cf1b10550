/*
 * Looks a code up in order of cost: the local items first, then the online product service, then
 * the cashier's confirmation, and after that the inserts. resolve drives this chain and the other
 * functions are its steps, sharing nothing but the database handed to them. Other work can run
 * during each wait, so resolve tests the screen again after the online, category and dialog waits,
 * and searches the items a second time before it creates one.
 */
#include "features/hardware/data/barcode_scan_service.h"

#include "core/database/generated/categories_table.h"
#include "domain/ean13.h"

#include <QRegularExpression>

namespace morvado {

namespace {

// One past the highest sort order of the category, 0 in an empty one.
Task<std::int64_t> nextItemSortOrder(std::shared_ptr<AppDatabase> database, std::int64_t categoryId) {
  const CustomSelect select = database->customSelect(
      QStringLiteral("SELECT MAX(sort_order) AS highest FROM items WHERE category_id = ?"), {SqlValue(categoryId)});
  Task<std::vector<QueryRow>> reading = select.get();
  const std::vector<QueryRow> rows = co_await std::move(reading);
  // MAX over no rows still yields one row, holding NULL, so it is the optional read that covers an
  // empty category. With a highest order of 4 the next item gets 5.
  const std::optional<std::int64_t> highest =
      rows.empty() ? std::nullopt : rows.front().read<std::optional<std::int64_t>>(QStringLiteral("highest"));
  co_return highest ? *highest + 1 : 0;
}

}  // namespace

// "12345670" passes and "1234567" or "ABC12345" does not; for those resolve stops at not found
// without a network call.
bool looksLikeBarcode(const QString& text) {
  static const QRegularExpression barcode(QStringLiteral("^[0-9]{8,14}$"));
  return barcode.match(text.trimmed()).hasMatch();
}

Task<std::optional<Item>> BarcodeScanService::findLocalItem(std::shared_ptr<AppDatabase> database, QString text) {
  const QString code = text.trimmed();
  if (code.isEmpty()) co_return std::nullopt;
  const ItemsTable& items = database->items();
  // Several items may share a code. The lowest id wins, so repeated scans settle on the same item.
  Task<std::vector<Item>> reading = database->select(items).where(items.code.equals(code)).orderBy({items.id.asc()}).limit(1).get();
  std::vector<Item> found = co_await std::move(reading);
  // The EAN-13 label of an item kept under twelve digits: its code and the check digit.
  if (found.empty()) {
    // Runs only after the exact search found nothing, so an item stored under the full scanned
    // code wins over one stored under its twelve digits.
    if (const std::optional<QString> twelve = ean13TwelveDigits(code)) {
      Task<std::vector<Item>> readingTwelve =
          database->select(items).where(items.code.equals(*twelve)).orderBy({items.id.asc()}).limit(1).get();
      found = co_await std::move(readingTwelve);
    }
  }
  if (found.empty()) co_return std::nullopt;
  co_return std::move(found.front());
}

Task<BarcodeResolveResult> BarcodeScanService::resolve(QString code, QPointer<QObject> screen,
                                                       ProviderContainer* container, OffImportPrompt prompt) {
  const QString trimmed = code.trimmed();
  if (trimmed.isEmpty()) co_return BarcodeResolveNotFound{QString()};
  std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  if (std::optional<Item> local = co_await findLocalItem(database, trimmed)) co_return BarcodeResolveFound{*local};
  // Only retail barcodes go online.
  if (!looksLikeBarcode(trimmed)) co_return BarcodeResolveNotFound{trimmed};
  if (!screen) co_return BarcodeResolveCancelled{};
  // This read happens after a wait, which is why the container has to live on past the call, while
  // the database was already taken as a shared pointer.
  std::shared_ptr<OpenFoodFactsApi> api = container->read(openFoodFactsApiProvider);
  const std::optional<OffProduct> product = co_await api->fetchByBarcode(trimmed);
  if (!screen) co_return BarcodeResolveCancelled{};
  if (!product) co_return BarcodeResolveNotFound{trimmed};
  // The category must exist before the dialog opens, because its id is the preselected choice. It
  // stays in the database even when the cashier then dismisses the dialog.
  const std::int64_t categoryId = co_await getOrCreateScannedCategory(database);
  if (!screen) co_return BarcodeResolveCancelled{};
  const std::optional<OffImportResult> confirmed = co_await prompt(categoryId, *product);
  // A screen that closed counts as a dismissal even if an answer came back, so no item is saved
  // for it.
  if (!screen || !confirmed) co_return BarcodeResolveCancelled{};
  // The item may have been created while the dialog was open.
  if (std::optional<Item> created = co_await findLocalItem(database, trimmed)) co_return BarcodeResolveFound{*created};
  // The category, name, price and stock choice are the cashier's and may differ from what the
  // dialog proposed; the code saved on the item comes from the product.
  Item item = co_await saveOffProductToInventory(confirmed->categoryId, database, confirmed->name, *product,
                                                 confirmed->unlimitedStock, confirmed->price);
  co_return BarcodeResolveFound{std::move(item)};
}

// Found by name alone: once the category is renamed, the next import makes a new one. Among
// categories with the same name the oldest id is taken.
Task<std::int64_t> BarcodeScanService::getOrCreateScannedCategory(std::shared_ptr<AppDatabase> database) {
  Task<std::vector<Category>> reading = database->select(database->categories())
                                            .where(database->categories().name.equals(kScannedProductsCategory))
                                            .orderBy({database->categories().id.asc()})
                                            .limit(1)
                                            .get();
  const std::vector<Category> found = co_await std::move(reading);
  if (!found.empty()) co_return found.front().id;
  co_return co_await database->insert(database->categories(), CategoriesCompanion::insert(kScannedProductsCategory));
}

Task<Item> BarcodeScanService::saveOffProductToInventory(std::int64_t categoryId, std::shared_ptr<AppDatabase> database,
                                                         QString name, OffProduct product, bool unlimitedStock,
                                                         double price) {
  const std::int64_t sortOrder = co_await nextItemSortOrder(database, categoryId);
  ItemsCompanion optional;
  optional.code = std::optional<QString>(product.barcode);
  optional.stockQty = 0.0;
  optional.unlimitedStock = unlimitedStock;
  optional.imagePath = std::optional<QString>();
  optional.sortOrder = sortOrder;
  const std::int64_t id =
      co_await database->insert(database->items(), ItemsCompanion::insert(name, categoryId, price, optional));
  // Read back after the insert, so the caller gets the row as the database holds it, including its
  // new id.
  Task<Item> reading = database->select(database->items()).where(database->items().id.equals(id)).getSingle();
  co_return co_await std::move(reading);
}

}  // namespace morvado
