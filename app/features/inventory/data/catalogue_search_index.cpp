#include "features/inventory/data/catalogue_search_index.h"

#include "core/database/generated/items_table.h"
#include "core/database/select_query.h"
#include "core/database/sqlite_session.h"
#include "core/database/watch_query.h"

#include <algorithm>
#include <any>
#include <bit>
#include <cstdint>
#include <iterator>

namespace morvado {

namespace {

// The register's order comes from the index of (sort_order, id, name, code), without reading whole rows.
QString indexedColumns(CatalogueIndexKind kind) {
  return kind == CatalogueIndexKind::registerSearch
             ? QStringLiteral("SELECT id, category_id, sort_order, name, code FROM items ORDER BY sort_order, id")
             : QStringLiteral("SELECT id, category_id, sort_order, name, code FROM items ORDER BY category_id, sort_order, id");
}

const QString kChangedColumns = QStringLiteral("SELECT id, category_id, sort_order, name, code FROM items WHERE ");

using IndexPointer = std::shared_ptr<const CatalogueSearchIndex>;

// Builds the index on the worker, one row at a time.
class IndexSink : public RowSink {
 public:
  explicit IndexSink(CatalogueIndexKind kind) : kind(kind) {}
  void begin(const std::vector<QString>&) override {}
  void row(std::vector<SqlValue>& values) override {
    const auto integer = [](const SqlValue& value) {
      const auto* number = std::get_if<std::int64_t>(&value);
      return number != nullptr ? *number : 0;
    };
    ids.push_back(integer(values[0]));
    categoryIds.push_back(integer(values[1]));
    sortOrders.push_back(integer(values[2]));
    append(names, values[3]);
    append(codes, values[4]);
  }

  CatalogueIndexKind kind;
  std::vector<std::int64_t> ids;
  std::vector<std::int64_t> categoryIds;
  std::vector<std::int64_t> sortOrders;
  CatalogueSearchIndex::Column names;
  CatalogueSearchIndex::Column codes;

 private:
  void append(CatalogueSearchIndex::Column& column, SqlValue& value) const {
    column.starts.push_back(column.text.size());
    if (auto* stored = std::get_if<QString>(&value)) column.text += foldedForSearch(kind, std::move(*stored));
    column.text += QChar(u'\0');
  }
};

IndexSink readRows(SqliteSession& session, CatalogueIndexKind kind, const QString& sql,
                   const std::vector<SqlValue>& arguments) {
  IndexSink sink(kind);
  session.select(sql, arguments, sink);
  sink.names.starts.push_back(sink.names.text.size());
  sink.codes.starts.push_back(sink.codes.text.size());
  return sink;
}

// One item's text in a column, without its closing NUL; the column's last start is its end.
QStringView textAt(const CatalogueSearchIndex::Column& column, std::size_t item) {
  return QStringView(column.text).mid(column.starts[item], column.starts[item + 1] - column.starts[item] - 1);
}

IndexPointer readWholeIndex(SqliteSession& session, CatalogueIndexKind kind) {
  IndexSink sink = readRows(session, kind, indexedColumns(kind), {});
  // The constructor closes the columns itself.
  sink.names.starts.pop_back();
  sink.codes.starts.pop_back();
  return std::make_shared<CatalogueSearchIndex>(kind, std::move(sink.ids), std::move(sink.categoryIds),
                                                std::move(sink.sortOrders), std::move(sink.names),
                                                std::move(sink.codes));
}

// The same entries again when every changed row left its entry as it was; none when the index must be read again.
IndexPointer refreshedIndex(SqliteSession& session, CatalogueIndexKind kind, const IndexPointer& last,
                            const std::set<std::int64_t>& changed) {
  if (changed.empty()) return last;
  const Expression rows = detail::idIn(ItemsTable::tableInfo(), changed);
  const IndexSink fresh = readRows(session, kind, kChangedColumns + rows.sql(), rows.arguments());
  std::set<std::int64_t> gone = changed;
  for (std::size_t row = 0; row < fresh.ids.size(); ++row) {
    const CatalogueSearchIndex::Entry entry{fresh.ids[row], fresh.categoryIds[row], fresh.sortOrders[row],
                                            textAt(fresh.names, row), textAt(fresh.codes, row)};
    if (!last->holds(entry)) return nullptr;
    gone.erase(entry.id);
  }
  for (std::int64_t id : gone) {
    if (!last->holdsNo(id)) return nullptr;
  }
  // A new value, so that what follows the index (the matches shown, with their stock) reads its rows again.
  return std::make_shared<CatalogueSearchIndex>(*last);
}

StatementResult resultOf(IndexPointer index) {
  StatementResult result;
  result.mapped = std::move(index);
  return result;
}

IndexPointer takeIndex(StatementResult result) { return std::any_cast<IndexPointer>(std::move(result.mapped)); }

}  // namespace

QString foldedForSearch(CatalogueIndexKind kind, QString text) {
  if (kind == CatalogueIndexKind::itemsScreen) return std::move(text).toLower();
  for (QChar& c : text) {
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
  }
  return text;
}

CatalogueSearchIndex::CatalogueSearchIndex(CatalogueIndexKind kind, std::vector<std::int64_t> ids,
                                           std::vector<std::int64_t> categoryIds, std::vector<std::int64_t> sortOrders,
                                           Column names, Column codes)
    : kind_(kind),
      ids_(std::move(ids)),
      categoryIds_(std::move(categoryIds)),
      sortOrders_(std::move(sortOrders)),
      names_(std::move(names)),
      codes_(std::move(codes)) {
  names_.starts.push_back(names_.text.size());
  codes_.starts.push_back(codes_.text.size());
}

bool CatalogueSearchIndex::holds(const Entry& entry) const {
  const auto found = std::find(ids_.begin(), ids_.end(), entry.id);
  if (found == ids_.end()) return false;
  const auto item = static_cast<std::size_t>(found - ids_.begin());
  return categoryIds_[item] == entry.categoryId && sortOrders_[item] == entry.sortOrder &&
         textAt(names_, item) == entry.name && textAt(codes_, item) == entry.code;
}

bool CatalogueSearchIndex::holdsNo(std::int64_t id) const {
  return std::find(ids_.begin(), ids_.end(), id) == ids_.end();
}

namespace {

// Where `needle` first starts in `text` at `from` or after, or -1. A match starts where the needle's first code
// unit stands with its last one where the needle would end; the compiler tests a block of positions for that in a
// few vector steps, so a block without one is passed over whole, and only the starts a block holds are compared.
qsizetype findText(QStringView text, QStringView needle, qsizetype from) {
  constexpr qsizetype kBlock = 32;
  const char16_t* const units = text.utf16();
  const char16_t* const wanted = needle.utf16();
  const qsizetype length = needle.size();
  const char16_t first = wanted[0];
  const char16_t last = wanted[length - 1];
  const auto startsAt = [&](qsizetype at) {
    return units[at] == first && units[at + length - 1] == last &&
           (length < 3 || std::equal(wanted + 1, wanted + length - 1, units + at + 1));
  };
  const qsizetype lastStart = text.size() - length;
  qsizetype at = from;
  for (; at + kBlock - 1 <= lastStart; at += kBlock) {
    bool anyStart = false;
    for (qsizetype offset = 0; offset < kBlock; ++offset) {
      anyStart |= (units[at + offset] == first) & (units[at + offset + length - 1] == last);
    }
    if (!anyStart) continue;
    std::uint32_t starts = 0;
    for (qsizetype offset = 0; offset < kBlock; ++offset) {
      starts |= std::uint32_t((units[at + offset] == first) & (units[at + offset + length - 1] == last)) << offset;
    }
    for (; starts != 0; starts &= starts - 1) {
      const qsizetype start = at + std::countr_zero(starts);
      if (startsAt(start)) return start;
    }
  }
  for (; at <= lastStart; ++at) {
    if (startsAt(at)) return at;
  }
  return -1;
}

// The first `limit` items before `end` (in the index's order, of the category if one is given) whose text in
// `column` holds `wanted`. The search ends at the limit, never reading the rest of the column.
std::vector<std::size_t> columnMatches(const CatalogueSearchIndex::Column& column, QStringView wanted,
                                       const std::vector<std::int64_t>& categoryIds,
                                       std::optional<std::int64_t> categoryId, std::size_t end, int limit) {
  std::vector<std::size_t> items;
  // Texts end in a NUL, which no searched text holds, so a match never runs past its item's text.
  const QStringView text = QStringView(column.text).first(column.starts[end]);
  qsizetype from = 0;
  while (static_cast<int>(items.size()) < limit) {
    const qsizetype at = findText(text, wanted, from);
    if (at < 0) break;
    const auto next = std::upper_bound(column.starts.begin(), column.starts.end(), at);
    const auto item = static_cast<std::size_t>(next - column.starts.begin() - 1);
    if (!categoryId || categoryIds[item] == *categoryId) items.push_back(item);
    from = *next;
  }
  return items;
}

}  // namespace

std::vector<std::int64_t> CatalogueSearchIndex::find(const QString& text, std::optional<std::int64_t> categoryId,
                                                     int limit) const {
  std::vector<std::int64_t> ids;
  // A text holding the separator itself is no typed text; no item is found by it.
  if (limit <= 0 || text.contains(QChar(u'\0'))) return ids;
  const QString wanted = foldedForSearch(kind_, text);
  if (wanted.isEmpty()) {
    for (std::size_t item = 0; item < ids_.size() && static_cast<int>(ids.size()) < limit; ++item) {
      if (!categoryId || categoryIds_[item] == *categoryId) ids.push_back(ids_[item]);
    }
    return ids;
  }
  const std::vector<std::size_t> byName = columnMatches(names_, wanted, categoryIds_, categoryId, ids_.size(), limit);
  // With `limit` names matched, an item after the last of them comes too late to be shown: codes are searched
  // only up to it.
  const std::size_t codesEnd = static_cast<int>(byName.size()) == limit ? byName.back() + 1 : ids_.size();
  const std::vector<std::size_t> byCode = columnMatches(codes_, wanted, categoryIds_, categoryId, codesEnd, limit);
  std::vector<std::size_t> items;
  items.reserve(byName.size() + byCode.size());
  std::set_union(byName.begin(), byName.end(), byCode.begin(), byCode.end(), std::back_inserter(items));
  if (static_cast<int>(items.size()) > limit) items.resize(static_cast<std::size_t>(limit));
  ids.reserve(items.size());
  for (std::size_t item : items) ids.push_back(ids_[item]);
  return ids;
}

Task<IndexPointer> readCatalogueSearchIndex(DatabaseExecutor db, CatalogueIndexKind kind) {
  Task<StatementResult> reading =
      db.runSelect([kind](SqliteSession& session) { return resultOf(readWholeIndex(session, kind)); });
  co_return takeIndex(co_await std::move(reading));
}

Stream<IndexPointer> watchCatalogueSearchIndex(DatabaseExecutor db, CatalogueIndexKind kind) {
  const QString table = ItemsTable::tableInfo().name();
  auto makeSelect = [kind]() -> RefreshingJob {
    // The index of the last run, kept on the worker for the next.
    auto last = std::make_shared<IndexPointer>();
    return [kind, last](SqliteSession& session, const std::set<std::int64_t>* changed) {
      IndexPointer next = changed != nullptr && *last ? refreshedIndex(session, kind, *last, *changed) : nullptr;
      *last = next ? next : readWholeIndex(session, kind);
      return resultOf(*last);
    };
  };
  return db.watchRefreshingSelect(table, std::move(makeSelect), {table}, &takeIndex);
}

}  // namespace morvado
