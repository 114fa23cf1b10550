// The whole catalogue's names and codes in one screen's order, read in one
// pass and searched in memory: each column is one long text searched from
// match to match, so a text that matches few items is found without a scan
// of every row. The register's index keeps its order (sort order, then id)
// and LIKE's letters; the items screen's keeps its own (category, sort order,
// then id) and every letter lower-cased. After each write of the items table
// the index follows: when the write named its rows and left their names,
// codes, categories and order as they were (a sale's stock), the same entries
// are given again without reading the catalogue; otherwise it is read again.
//
//   std::shared_ptr<const CatalogueSearchIndex> index = co_await readCatalogueSearchIndex(db);
//   std::vector<std::int64_t> ids = index->find(QStringLiteral("product 4999"), std::nullopt, 201);
#pragma once

#include "core/database/database_executor.h"
#include "core/providers/stream_provider.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

// Whose order an index keeps, and how it compares letters.
enum class CatalogueIndexKind {
  // The register's: by sort order, then id; ASCII letters in any case, every other character as it is.
  registerSearch,
  // The items screen's: by category, sort order, then id; every letter lower-cased as Qt lowers it.
  itemsScreen,
};

class CatalogueSearchIndex {
 public:
  // One column's texts end to end, each closed by a NUL, with where each item's text starts (and, last, the end).
  struct Column {
    QString text;
    std::vector<qsizetype> starts;
  };

  // The items in the order of `kind`; their texts as `foldedForSearch(kind, ...)` gives them.
  CatalogueSearchIndex(CatalogueIndexKind kind, std::vector<std::int64_t> ids, std::vector<std::int64_t> categoryIds,
                       std::vector<std::int64_t> sortOrders, Column names, Column codes);

  // What the index knows of one item, its texts folded.
  struct Entry {
    std::int64_t id = 0;
    std::int64_t categoryId = 0;
    std::int64_t sortOrder = 0;
    QStringView name;
    QStringView code;
  };

  // The ids of the first `limit` items (in the index's order) whose name or code holds `text` by the index's rule
  // for letters; with a category, only its items.
  std::vector<std::int64_t> find(const QString& text, std::optional<std::int64_t> categoryId, int limit) const;
  std::size_t size() const { return ids_.size(); }
  // Whether the index holds `entry` as it is (and so in its place); for an id with no entry, whether it holds none.
  bool holds(const Entry& entry) const;
  bool holdsNo(std::int64_t id) const;

 private:
  CatalogueIndexKind kind_;
  std::vector<std::int64_t> ids_;
  std::vector<std::int64_t> categoryIds_;
  std::vector<std::int64_t> sortOrders_;
  Column names_;
  Column codes_;
};

// The register's: ASCII letters lowered and nothing else changed, as SQLite's LIKE compares letters; the items
// screen's: the text lower-cased.
QString foldedForSearch(CatalogueIndexKind kind, QString text);

Task<std::shared_ptr<const CatalogueSearchIndex>> readCatalogueSearchIndex(
    DatabaseExecutor db, CatalogueIndexKind kind = CatalogueIndexKind::registerSearch);
Stream<std::shared_ptr<const CatalogueSearchIndex>> watchCatalogueSearchIndex(
    DatabaseExecutor db, CatalogueIndexKind kind = CatalogueIndexKind::registerSearch);

}  // namespace morvado
