#include "features/inventory/data/catalogue_search.h"

#include "core/database/select_query.h"

namespace morvado {

namespace {

// The ids are found on the index of (sort_order, id, name, code) alone, which a
// search of every item reads in the register's order and leaves at the limit;
// only the rows shown are read whole.
const QString kAllMatches = QStringLiteral(
    "SELECT * FROM items WHERE id IN (SELECT id FROM items WHERE name LIKE ?1 ESCAPE '\\' OR code LIKE ?1 ESCAPE '\\'"
    " ORDER BY sort_order, id LIMIT ?2) ORDER BY sort_order, id");
const QString kMatchesInCategory = QStringLiteral(
    "SELECT * FROM items WHERE category_id = ?3 AND (name LIKE ?1 ESCAPE '\\' OR code LIKE ?1 ESCAPE '\\')"
    " ORDER BY sort_order, id LIMIT ?2");

// LIKE's own wildcards in the text are matched as themselves.
QString containsPattern(const QString& text) {
  QString escaped = text;
  escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
  escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
  return QLatin1Char('%') + escaped + QLatin1Char('%');
}

CustomSelect matchesQuery(const DatabaseExecutor& db, const CatalogueSearch& search) {
  // One row more than is shown tells whether there are more.
  std::vector<SqlValue> arguments{SqlValue(containsPattern(search.text)),
                                  SqlValue(static_cast<std::int64_t>(kCatalogueSearchLimit + 1))};
  if (search.categoryId) arguments.emplace_back(*search.categoryId);
  return db.customSelect(search.categoryId ? kMatchesInCategory : kAllMatches, std::move(arguments),
                         {QStringLiteral("items")});
}

CatalogueMatches matchesOf(const std::vector<QueryRow>& rows) {
  CatalogueMatches matches;
  matches.more = static_cast<int>(rows.size()) > kCatalogueSearchLimit;
  const std::size_t shown = std::min(rows.size(), static_cast<std::size_t>(kCatalogueSearchLimit));
  matches.items.reserve(shown);
  for (std::size_t i = 0; i < shown; ++i) matches.items.push_back(ItemsTable::read(rows[i], QString()));
  return matches;
}

}  // namespace

Task<CatalogueMatches> findCatalogueMatches(DatabaseExecutor db, CatalogueSearch search) {
  const std::vector<QueryRow> rows = co_await matchesQuery(db, search).get();
  co_return matchesOf(rows);
}

Stream<CatalogueMatches> watchCatalogueMatches(DatabaseExecutor db, CatalogueSearch search) {
  return matchesQuery(db, search).watch().map(matchesOf);
}

}  // namespace morvado
