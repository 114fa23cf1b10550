#include "features/inventory/data/catalogue_search_index.h"

#include "core/database/generated/items_table.h"
#include "core/database/sqlite_session.h"

#include <QStringMatcher>

#include <algorithm>
#include <any>

namespace morvado {

namespace {

// On the index of (sort_order, id, name, code): the register's order without reading whole rows.
const QString kIndexedColumns =
    QStringLiteral("SELECT id, category_id, name, code FROM items ORDER BY sort_order, id");

using IndexPointer = std::shared_ptr<const CatalogueSearchIndex>;

// Builds the index on the worker, one row at a time.
class IndexSink : public RowSink {
 public:
  void begin(const std::vector<QString>&) override {}
  void row(std::vector<SqlValue>& values) override {
    const auto integer = [](const SqlValue& value) {
      const auto* number = std::get_if<std::int64_t>(&value);
      return number != nullptr ? *number : 0;
    };
    ids.push_back(integer(values[0]));
    categoryIds.push_back(integer(values[1]));
    append(names, values[2]);
    append(codes, values[3]);
  }

  std::vector<std::int64_t> ids;
  std::vector<std::int64_t> categoryIds;
  CatalogueSearchIndex::Column names;
  CatalogueSearchIndex::Column codes;

 private:
  static void append(CatalogueSearchIndex::Column& column, SqlValue& value) {
    column.starts.push_back(column.text.size());
    if (auto* stored = std::get_if<QString>(&value)) column.text += foldedForSearch(std::move(*stored));
    column.text += QChar(u'\0');
  }
};

StatementResult readIndex(SqliteSession& session) {
  IndexSink sink;
  session.select(kIndexedColumns, {}, sink);
  StatementResult result;
  result.mapped = IndexPointer(std::make_shared<CatalogueSearchIndex>(
      std::move(sink.ids), std::move(sink.categoryIds), std::move(sink.names), std::move(sink.codes)));
  return result;
}

IndexPointer takeIndex(StatementResult result) { return std::any_cast<IndexPointer>(std::move(result.mapped)); }

}  // namespace

QString foldedForSearch(QString text) {
  for (QChar& c : text) {
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
  }
  return text;
}

CatalogueSearchIndex::CatalogueSearchIndex(std::vector<std::int64_t> ids, std::vector<std::int64_t> categoryIds,
                                           Column names, Column codes)
    : ids_(std::move(ids)), categoryIds_(std::move(categoryIds)), names_(std::move(names)), codes_(std::move(codes)) {
  names_.starts.push_back(names_.text.size());
  codes_.starts.push_back(codes_.text.size());
}

namespace {

constexpr std::size_t kNoMatch = static_cast<std::size_t>(-1);

// The first item from `item` on whose text in `column` holds the matcher's text.
std::size_t nextMatch(const CatalogueSearchIndex::Column& column, const QStringMatcher& matcher, std::size_t item) {
  if (item + 1 >= column.starts.size()) return kNoMatch;
  const qsizetype at = matcher.indexIn(column.text, column.starts[item]);
  if (at < 0) return kNoMatch;
  return static_cast<std::size_t>(std::upper_bound(column.starts.begin(), column.starts.end(), at) -
                                  column.starts.begin() - 1);
}

}  // namespace

std::vector<std::int64_t> CatalogueSearchIndex::find(const QString& text, std::optional<std::int64_t> categoryId,
                                                     int limit) const {
  std::vector<std::int64_t> ids;
  // A text holding the separator itself is no typed text; no item is found by it.
  if (text.contains(QChar(u'\0'))) return ids;
  const QString wanted = foldedForSearch(text);
  if (wanted.isEmpty()) {
    for (std::size_t item = 0; item < ids_.size() && static_cast<int>(ids.size()) < limit; ++item) {
      if (!categoryId || categoryIds_[item] == *categoryId) ids.push_back(ids_[item]);
    }
    return ids;
  }
  const QStringMatcher matcher(wanted);
  // The two columns' matches, each in the register's order, merged.
  std::size_t name = nextMatch(names_, matcher, 0);
  std::size_t code = nextMatch(codes_, matcher, 0);
  while (static_cast<int>(ids.size()) < limit) {
    const std::size_t item = std::min(name, code);
    if (item == kNoMatch) break;
    if (!categoryId || categoryIds_[item] == *categoryId) ids.push_back(ids_[item]);
    if (name == item) name = nextMatch(names_, matcher, item + 1);
    if (code == item) code = nextMatch(codes_, matcher, item + 1);
  }
  return ids;
}

Task<IndexPointer> readCatalogueSearchIndex(DatabaseExecutor db) {
  Task<StatementResult> reading = db.runSelect(&readIndex);
  co_return takeIndex(co_await std::move(reading));
}

Stream<IndexPointer> watchCatalogueSearchIndex(DatabaseExecutor db) {
  return db.watchSelect(&readIndex, {ItemsTable::tableInfo().name()}, &takeIndex);
}

}  // namespace morvado
