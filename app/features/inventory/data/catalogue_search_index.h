// The whole catalogue's names and codes in the register's order (sort order,
// then id), read in one pass and searched in memory: each column is one long
// text searched from match to match, so a text that matches few items is
// found without a LIKE over every row. A new index is read after each write
// of the items table.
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

class CatalogueSearchIndex {
 public:
  // One column's texts end to end, each closed by a NUL, with where each item's text starts (and, last, the end).
  struct Column {
    QString text;
    std::vector<qsizetype> starts;
  };

  // The items in the register's order; their texts as `foldedForSearch` gives them.
  CatalogueSearchIndex(std::vector<std::int64_t> ids, std::vector<std::int64_t> categoryIds, Column names,
                       Column codes);

  // The ids of the first `limit` items (in the register's order) whose name or code holds `text` as LIKE would
  // find it: ASCII letters in any case, every other character as it is; with a category, only its items.
  std::vector<std::int64_t> find(const QString& text, std::optional<std::int64_t> categoryId, int limit) const;
  std::size_t size() const { return ids_.size(); }

 private:
  std::vector<std::int64_t> ids_;
  std::vector<std::int64_t> categoryIds_;
  Column names_;
  Column codes_;
};

// ASCII letters lowered and nothing else changed, as SQLite's LIKE compares letters.
QString foldedForSearch(QString text);

Task<std::shared_ptr<const CatalogueSearchIndex>> readCatalogueSearchIndex(DatabaseExecutor db);
Stream<std::shared_ptr<const CatalogueSearchIndex>> watchCatalogueSearchIndex(DatabaseExecutor db);

}  // namespace morvado
