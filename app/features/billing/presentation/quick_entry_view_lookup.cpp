/*
 * Turns typed text into one item by running database lookups in turn, strictest first, and
 * stopping at the first hit. Each lookup goes through firstWhere, which sorts the matches and
 * takes one row. The name search comes last because it is the loosest: tried earlier, a fragment
 * could hide an exact code.
 */
#include "features/billing/presentation/quick_entry_view_lookup.h"

#include "domain/ean13.h"

namespace morvado {

namespace {

Task<std::optional<Item>> firstWhere(std::shared_ptr<AppDatabase> database, Expression condition) {
  auto& items = database->items();
  co_return co_await database->select(items)
      .where(condition)
      .orderBy({items.sortOrder.asc(), items.id.asc()})
      .limit(1)
      .getSingleOrNull();
}

}  // namespace

Task<std::optional<Item>> findItemForTypedCode(std::shared_ptr<AppDatabase> database, QString code) {
  auto& items = database->items();
  std::optional<Item> found = co_await firstWhere(database, items.code.equals(code));
  if (found) co_return found;
  // The EAN-13 label of an item kept under twelve digits.
  if (const std::optional<QString> twelve = ean13TwelveDigits(code)) {
    found = co_await firstWhere(database, items.code.equals(*twelve));
    if (found) co_return found;
  }
  bool whole = false;
  // toLongLong sets `whole` when the entire text parses: "0012" looks up id 12, while "12a" skips
  // to the name search.
  const qlonglong id = code.toLongLong(&whole);
  if (whole) {
    found = co_await firstWhere(database, items.id.equals(static_cast<std::int64_t>(id)));
    if (found) co_return found;
  }
  co_return co_await firstWhere(database, items.name.like(QLatin1Char('%') + code + QLatin1Char('%')));
}

Task<std::optional<OffImportResult>> declineOnlineImport(std::int64_t, OffProduct) { co_return std::nullopt; }

}  // namespace morvado
