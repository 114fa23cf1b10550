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

Task<CatalogueMatches> matchesIn(DatabaseExecutor db, std::shared_ptr<const CatalogueSearchIndex> index,
                                 CatalogueSearch search) {
  const std::vector<std::int64_t> ids = index->find(search.text, search.categoryId, kCatalogueSearchLimit + 1);
  if (ids.empty()) co_return CatalogueMatches{};
  // Only the rows shown are read whole, by their ids.
  QString sql = QStringLiteral("SELECT * FROM items WHERE id IN (");
  std::vector<SqlValue> arguments;
  arguments.reserve(ids.size());
  for (std::int64_t id : ids) {
    sql += arguments.empty() ? QStringLiteral("?") : QStringLiteral(", ?");
    arguments.emplace_back(id);
  }
  sql += QStringLiteral(") ORDER BY sort_order, id");
  Task<std::vector<QueryRow>> reading = db.customSelect(std::move(sql), std::move(arguments)).get();
  const std::vector<QueryRow> rows = co_await std::move(reading);
  co_return matchesOf(rows);
}

Task<CatalogueMatches> watchedCatalogueMatches(DatabaseExecutor db,
                                               std::optional<std::shared_ptr<const CatalogueSearchIndex>> index,
                                               std::exception_ptr indexError, CatalogueSearch search) {
  if (indexError) std::rethrow_exception(indexError);
  if (index) {
    Task<CatalogueMatches> matching = matchesIn(db, std::move(*index), std::move(search));
    co_return co_await std::move(matching);
  }
  // Until the index is read, the database searches; the same matches come when it is.
  Task<CatalogueMatches> finding = findCatalogueMatches(db, std::move(search));
  co_return co_await std::move(finding);
}

const StreamProvider<std::shared_ptr<const CatalogueSearchIndex>> catalogueSearchIndexProvider{
    "catalogueSearchIndexProvider",
    [](Ref& ref) { return watchCatalogueSearchIndex(*ref.watch(appDatabaseProvider)); }, Disposal::AutoDispose};

const ProviderFamily<CatalogueSearch, FutureProvider<CatalogueMatches>> catalogueMatchesProvider{
    "catalogueMatchesProvider",
    [](Ref& ref, const CatalogueSearch& search) {
      const AsyncValue<std::shared_ptr<const CatalogueSearchIndex>>& index = ref.watch(catalogueSearchIndexProvider);
      return watchedCatalogueMatches(*ref.watch(appDatabaseProvider), index.optionalValue(),
                                     index.hasError() ? index.error() : nullptr, search);
    },
    Disposal::AutoDispose};

}  // namespace morvado
