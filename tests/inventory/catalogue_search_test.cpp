// The register's two ways of searching the whole catalogue give the same
// matches: LIKE over every row (posctl, and the first keystroke) and the
// search index in memory (every keystroke after); the products screen's
// index gives what its own rule gives over every row.
#include "core/database/app_database.h"
#include "core/database/batch.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/utils/run_task.h"
#include "features/inventory/data/catalogue_search.h"
#include "features/inventory/data/catalogue_search_index.h"
#include "features/inventory/data/items_screen_queries.h"
#include "support/wait_until.h"

#include <QTemporaryDir>

#include <algorithm>
#include <tuple>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace morvado {
namespace {

// Keeps the order of the matches, so comparing two id lists compares their order too.
std::vector<std::int64_t> idsOf(const CatalogueMatches& matches) {
  std::vector<std::int64_t> ids;
  for (const Item& item : matches.items) ids.push_back(item.id);
  return ids;
}

// LIKE over every row and the index give the same matches in the same order, and both say whether there are more.
void expectIndexFindsWhatLikeFinds(AppDatabase& db, const std::shared_ptr<const CatalogueSearchIndex>& index,
                                   const CatalogueSearch& search) {
  SCOPED_TRACE(search.text.toStdString() + (search.categoryId ? " in a category" : ""));
  const CatalogueMatches byLike = runTaskToCompletion(findCatalogueMatches(db, search));
  const CatalogueMatches byIndex = runTaskToCompletion(matchesIn(db, index, search));
  EXPECT_EQ(idsOf(byIndex), idsOf(byLike));
  EXPECT_EQ(byIndex.more, byLike.more);
}

TEST(CatalogueSearch, TheIndexFindsWhatLikeFindsInTheSameOrder) {
  QTemporaryDir folder;
  // The folder is declared before the database and is therefore removed after it.
  auto db = std::make_shared<AppDatabase>(LazyConnection::forFile(folder.filePath(QStringLiteral("shop.sqlite"))));
  struct Row {
    const char* name;
    const char* code;
    std::int64_t category;
    std::int64_t sortOrder;
  };
  // In a new database the ids follow this order from 1. The rows hold what the two ways could
  // treat differently: accented letters in both cases, Devanagari, a missing code, equal sort
  // orders, and the characters %, _ and backslash that LIKE patterns can give a meaning. "axb pen"
  // stands beside "a_b pen" so that an underscore taken as a wildcard by one way only would show.
  const std::vector<Row> rows{
      {"Masala Tea", "TEA-01", 1, 5},   {"TEA DUST", nullptr, 1, 1},      {"Éclair", "ECL", 2, 3},
      {"éclair mini", "ecl-2", 2, 3},   {"100% Juice", "J100", 2, 2},     {"a_b pen", "AB", 1, 4},
      {"axb pen", "AXB", 1, 4},         {"back\\slash", "BS", 2, 0},      {"चाय", "CHAI", 1, 7},
      {"Green tea", "GT 1", 2, 6},
  };
  runTaskToCompletion(db->batch([&rows](Batch& batch) {
    static const CategoriesTable categories;
    static const ItemsTable items;
    batch.insert(categories, CategoriesCompanion::insert(QStringLiteral("Drinks")));
    batch.insert(categories, CategoriesCompanion::insert(QStringLiteral("Bakery")));
    for (const Row& row : rows) {
      batch.insert(items, ItemsCompanion::insert(QString::fromUtf8(row.name), row.category, 10,
                                                 {.code = row.code != nullptr ? std::optional(QString::fromUtf8(row.code))
                                                                              : std::nullopt,
                                                  .sortOrder = row.sortOrder}));
    }
  }));
  // Read once the rows are in, since this index is a snapshot and does not follow later writes.
  const std::shared_ptr<const CatalogueSearchIndex> index = runTaskToCompletion(readCatalogueSearchIndex(*db));
  ASSERT_EQ(index->size(), rows.size());

  // Covers the empty text, matches in the code alone such as "t 1" in "GT 1", text with a leading
  // blank, text that matches nothing, and searches limited to a category.
  const std::vector<CatalogueSearch> searches{
      {.text = ""},          {.text = "tea"},       {.text = "TEA"},       {.text = "Tea", .categoryId = 2},
      {.text = "é"},         {.text = "É"},         {.text = "ecl"},       {.text = "100%"},
      {.text = "%"},         {.text = "_"},         {.text = "a_b"},       {.text = "\\"},
      {.text = "चाय"},       {.text = "chai"},      {.text = "t 1"},       {.text = " pen"},
      {.text = "zzz"},       {.text = "", .categoryId = 1},
  };
  for (const CatalogueSearch& search : searches) expectIndexFindsWhatLikeFinds(*db, index, search);
  // Fixes the result itself, as the comparison above would also pass if both ways were wrong
  // alike. The matches have the sort orders 1, 5 and 6, which gives the ids 2, 1, 10.
  EXPECT_EQ(idsOf(runTaskToCompletion(matchesIn(*db, index, {.text = "TEA"}))), (std::vector<std::int64_t>{2, 1, 10}));
  runTaskToCompletion(db->close());
}

TEST(CatalogueSearch, BeyondTwoHundredMatchesBothWaysSayThereAreMore) {
  QTemporaryDir folder;
  auto db = std::make_shared<AppDatabase>(LazyConnection::forFile(folder.filePath(QStringLiteral("shop.sqlite"))));
  runTaskToCompletion(db->batch([](Batch& batch) {
    static const CategoriesTable categories;
    static const ItemsTable items;
    batch.insert(categories, CategoriesCompanion::insert(QStringLiteral("General")));
    for (int i = 0; i < 250; ++i) {
      // The sort order falls as the id rises, so a result in id order would not pass for one in
      // the register's order.
      batch.insert(items, ItemsCompanion::insert(QStringLiteral("Rice %1").arg(i), 1, 10, {.sortOrder = 250 - i}));
    }
  }));
  const auto index = runTaskToCompletion(readCatalogueSearchIndex(*db));
  // "rice" matches all 250 items and goes over the limit. "rice 1" matches 1, 10 to 19 and 100 to
  // 199, which is 111 items and stays under it, so both values of the flag are compared.
  for (const QString& text : {QStringLiteral("rice"), QStringLiteral("rice 1")}) {
    expectIndexFindsWhatLikeFinds(*db, index, {.text = text});
  }
  EXPECT_TRUE(runTaskToCompletion(matchesIn(*db, index, {.text = "rice"})).more);
  EXPECT_EQ(runTaskToCompletion(matchesIn(*db, index, {.text = "rice"})).items.size(), 200u);
  runTaskToCompletion(db->close());
}

// Past the limit the matches shown still come from names and codes alike, in the register's order, and with a
// category only its own items count towards the limit.
TEST(CatalogueSearch, PastTheLimitNamesAndCodesMatchInTheRegistersOrder) {
  QTemporaryDir folder;
  auto db = std::make_shared<AppDatabase>(LazyConnection::forFile(folder.filePath(QStringLiteral("shop.sqlite"))));
  runTaskToCompletion(db->batch([](Batch& batch) {
    static const CategoriesTable categories;
    static const ItemsTable items;
    batch.insert(categories, CategoriesCompanion::insert(QStringLiteral("Grains")));
    batch.insert(categories, CategoriesCompanion::insert(QStringLiteral("Snacks")));
    // Most match by name; one in ten by code only, and one in ten by both.
    for (int i = 0; i < 600; ++i) {
      QString name = QStringLiteral("Rice %1").arg(i);
      QString code = QStringLiteral("X-%1").arg(i);
      // These items can be found by "rice" only through their code.
      if (i % 10 == 3) {
        name = QStringLiteral("Other %1").arg(i);
        code = QStringLiteral("RICE-%1").arg(i);
      } else if (i % 10 == 7) {
        // Found through the name and the code at once; such an item must still appear, and count,
        // only once.
        code = QStringLiteral("RICE-%1").arg(i);
      }
      // Even numbers go to category 1 and odd ones to category 2, 300 in each, so "rice" passes
      // the limit of 200 within a single category as well.
      batch.insert(items, ItemsCompanion::insert(name, 1 + i % 2, 10, {.code = code, .sortOrder = i}));
    }
  }));
  const auto index = runTaskToCompletion(readCatalogueSearchIndex(*db));
  // "rice-1" is found in codes only and "rice 1" in names only. "1" matches 195 items over both
  // categories, just under the limit.
  const std::vector<CatalogueSearch> searches{
      {.text = "rice"}, {.text = "rice", .categoryId = 1}, {.text = "rice", .categoryId = 2},
      {.text = "rice-1"}, {.text = "rice 1"}, {.text = "1"}, {.text = "1", .categoryId = 2},
  };
  for (const CatalogueSearch& search : searches) expectIndexFindsWhatLikeFinds(*db, index, search);
  const CatalogueMatches rice = runTaskToCompletion(matchesIn(*db, index, {.text = "rice"}));
  ASSERT_EQ(rice.items.size(), 200u);
  EXPECT_TRUE(rice.more);
  // The fourth item matches by its code alone. Were the places filled with name matches first, it
  // would not stand here.
  EXPECT_EQ(rice.items[3].code, QStringLiteral("RICE-3"));
  // Every item matches "rice", so the first 200 are those with the orders 0 to 199. An item listed
  // twice would push the last one out and leave a lower order here.
  EXPECT_EQ(rice.items.back().sortOrder, 199);
  runTaskToCompletion(db->close());
}

// The products screen's index finds what its rule (itemMatchesQuery) finds over every row, in the screen's
// order (category, sort order, id), the first 2000 of them.
TEST(CatalogueSearch, TheItemsScreensIndexFindsWhatItsRuleFindsInItsOrder) {
  QTemporaryDir folder;
  auto db = std::make_shared<AppDatabase>(LazyConnection::forFile(folder.filePath(QStringLiteral("shop.sqlite"))));
  const QStringList names{QStringLiteral("Éclair"), QStringLiteral("éclair mini"), QStringLiteral("Masala TEA"),
                          QStringLiteral("100% Juice"), QStringLiteral("a_b pen"), QStringLiteral("चाय"),
                          QStringLiteral("Straße"), QStringLiteral("ÖL")};
  runTaskToCompletion(db->batch([&names](Batch& batch) {
    static const CategoriesTable categories;
    static const ItemsTable items;
    for (const char* name : {"Drinks", "Bakery", "Other"}) batch.insert(categories, CategoriesCompanion::insert(name));
    for (int i = 0; i < 2400; ++i) {
      // The first eight items get the special names; the other 2392 are plain products that fill
      // the list beyond its limit.
      const QString name = i < names.size() ? names[i] : QStringLiteral("Product %1").arg(i);
      // Categories run 3, 2, 1 against the ids and the sort orders jump between 0 and 4, so
      // neither the order of insertion nor a part of the screen's order gives the right list by
      // accident. Every fourth item has a code with a non-ASCII letter, which "äc-1" looks for in
      // the other case.
      batch.insert(items, ItemsCompanion::insert(name, 3 - i % 3, 10,
                                                 {.code = i % 4 == 0 ? std::optional(QStringLiteral("ÄC-%1").arg(i))
                                                                     : std::nullopt,
                                                  .sortOrder = (i * 7) % 5}));
    }
  }));
  std::vector<Item> every = runTaskToCompletion(db->select(db->items()).get());
  // Done here in memory, so that the expected order does not rest on the queries under test.
  std::sort(every.begin(), every.end(), [](const Item& a, const Item& b) {
    return std::tie(a.categoryId, a.sortOrder, a.id) < std::tie(b.categoryId, b.sortOrder, b.id);
  });
  // The expected result: a plain pass over the sorted rows that keeps the first matches up to the
  // limit. It needs the sort above to have run.
  const auto byRule = [&every](const QString& query) {
    std::vector<std::int64_t> ids;
    for (const Item& item : every) {
      if (itemMatchesQuery(item, query) && ids.size() < static_cast<std::size_t>(kItemsScreenLimit)) ids.push_back(item.id);
    }
    return ids;
  };
  // The kind has to be given, because the products screen has its own order and its own rule for a
  // match.
  const std::shared_ptr<const CatalogueSearchIndex> index =
      runTaskToCompletion(readCatalogueSearchIndex(*db, CatalogueIndexKind::itemsScreen));
  for (const QString& query : {QString(), QStringLiteral("product 1"), QStringLiteral("PRODUCT"), QStringLiteral("é"),
                               QStringLiteral("É"), QStringLiteral("äc-1"), QStringLiteral("tea"), QStringLiteral("%"),
                               QStringLiteral("_"), QStringLiteral("चाय"), QStringLiteral("ß"), QStringLiteral("öl"),
                               QStringLiteral(" "), QStringLiteral("zzz")}) {
    SCOPED_TRACE(query.toStdString());
    std::vector<std::int64_t> found;
    for (const Item& item : runTaskToCompletion(itemsScreenMatches(*db, index, query))) found.push_back(item.id);
    EXPECT_EQ(found, byRule(query));
  }
  // Makes sure the limit was really reached: 2392 items match, so a full list proves that it was
  // cut.
  EXPECT_EQ(byRule(QStringLiteral("product")).size(), static_cast<std::size_t>(kItemsScreenLimit));
  runTaskToCompletion(db->close());
}

// The index follows every write of the items: a sale's stock gives the same entries again without reading the
// catalogue; a name, code, category or order changed, an item added or removed reads it again.
TEST(CatalogueSearch, TheWatchedIndexFollowsEveryWriteAndRereadsOnlyWhenAnEntryChanged) {
  QTemporaryDir folder;
  LazyConnection connection = LazyConnection::forFile(folder.filePath(QStringLiteral("shop.sqlite")));
  // Shared with the trace callback, which lives on inside the connection, and atomic so that the
  // count holds on whichever thread a statement runs.
  auto fullReads = std::make_shared<std::atomic<int>>(0);
  // Has to be set before the connection is moved into the database below.
  connection.statementTrace = [fullReads](const QString& sql) {
    // Recognises a full reading by the text of its query. If that wording changes the count stays
    // at 0, and the check after the first index fails.
    if (sql.contains(QStringLiteral("FROM items ORDER BY sort_order, id"))) ++*fullReads;
  };
  auto db = std::make_shared<AppDatabase>(std::move(connection));
  runTaskToCompletion(db->batch([](Batch& batch) {
    static const CategoriesTable categories;
    static const ItemsTable items;
    batch.insert(categories, CategoriesCompanion::insert(QStringLiteral("Grains")));
    batch.insert(categories, CategoriesCompanion::insert(QStringLiteral("Snacks")));
    for (int i = 0; i < 40; ++i) {
      // Ids start at 1 and the numbers in the names at 0, so "Rice 4" is item 5. The writes below
      // rely on that.
      batch.insert(items, ItemsCompanion::insert(QStringLiteral("Rice %1").arg(i), 1 + i % 2, 10,
                                                 {.code = QStringLiteral("R%1").arg(i), .stockQty = 50, .sortOrder = i}));
    }
  }));
  std::shared_ptr<const CatalogueSearchIndex> index;
  int emissions = 0;
  // Keeps the latest index and counts the arrivals, which lets a test tell a new index from the
  // one it already had.
  Subscription watching = watchCatalogueSearchIndex(*db).listen([&](const std::shared_ptr<const CatalogueSearchIndex>& next) {
    index = next;
    ++emissions;
  });
  // Waits for an index later than the count passed in and returns the new count, to be passed in
  // next time. Passing an older count would return at once with the index from before the write.
  const auto nextIndex = [&](int seen) {
    EXPECT_TRUE(testing::waitUntil([&] { return emissions > seen; }));
    return emissions;
  };
  int seen = nextIndex(0);
  ASSERT_EQ(fullReads->load(), 1);
  const auto& items = db->items();
  // Captures the variable, not the index it held at this point, so each call searches the latest
  // one.
  const auto findIds = [&](const QString& text, std::optional<std::int64_t> category = std::nullopt) {
    return index->find(text, category, 200);
  };

  // A sale: stock of two items, in one statement.
  runTaskToCompletion(db->update(items, ItemsCompanion{.stockQty = 49}, items.id.isIn(std::vector<std::int64_t>{3, 4})));
  // An index is sent on even though no entry changed; only the full reading is spared.
  seen = nextIndex(seen);
  EXPECT_EQ(fullReads->load(), 1) << "no entry changed";
  // "Rice 3" and "Rice 30" to "Rice 39".
  EXPECT_EQ(findIds(QStringLiteral("rice 3")).size(), 11u);
  for (const QString& text : {QStringLiteral("rice 3"), QStringLiteral("r1"), QStringLiteral("")}) {
    expectIndexFindsWhatLikeFinds(*db, index, {.text = text});
  }

  struct Write {
    const char* what;
    std::function<void()> run;
    QString search;
    std::optional<std::int64_t> category;
    // False where the write has to make the search come up empty.
    bool found = true;
  };
  // Each write changes one thing an entry is made of. The search is chosen to show it: item 1 is
  // "Rice 0" and is looked for in its new category 2, and after item 7 is removed nothing matches
  // "rice 6". The changed order cannot be seen from whether anything is found, only from the
  // comparison with LIKE.
  const std::vector<Write> writes{
      {"a name", [&] { runTaskToCompletion(db->update(items, ItemsCompanion{.name = QStringLiteral("Basmati")}, items.id.equals(5))); },
       QStringLiteral("basmati")},
      {"a code", [&] { runTaskToCompletion(db->update(items, ItemsCompanion{.code = QStringLiteral("BAS-9")}, items.id.equals(9))); },
       QStringLiteral("bas")},
      {"a category", [&] { runTaskToCompletion(db->update(items, ItemsCompanion{.categoryId = 2}, items.id.equals(1))); },
       QStringLiteral("rice 0"), 2},
      {"an order", [&] { runTaskToCompletion(db->update(items, ItemsCompanion{.sortOrder = 99}, items.id.equals(2))); },
       QStringLiteral("rice")},
      {"an item removed", [&] { runTaskToCompletion(db->deleteWhere(items, items.id.equals(7))); }, QStringLiteral("rice 6"),
       std::nullopt, false},
      {"an item added",
       [&] { runTaskToCompletion(db->insert(items, ItemsCompanion::insert(QStringLiteral("Poha"), 1, 20, {.sortOrder = 3}))); },
       QStringLiteral("poha")},
  };
  // The writes build on one another, as all of them go to the same database.
  for (const Write& write : writes) {
    SCOPED_TRACE(write.what);
    const int reads = fullReads->load();
    write.run();
    seen = nextIndex(seen);
    // Exactly one more: none would leave the index stale, and two would read the catalogue twice
    // for one write.
    EXPECT_EQ(fullReads->load(), reads + 1);
    expectIndexFindsWhatLikeFinds(*db, index, {.text = write.search, .categoryId = write.category});
    EXPECT_EQ(!findIds(write.search, write.category).empty(), write.found);
  }
  // Ends the watch before the database it reads from is closed.
  watching = {};
  runTaskToCompletion(db->close());
}

}  // namespace
}  // namespace morvado
