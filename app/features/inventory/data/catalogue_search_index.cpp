#include "features/inventory/data/catalogue_search_index.h"

#include "core/database/generated/items_table.h"
#include "core/database/sqlite_session.h"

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
             ? QStringLiteral("SELECT id, category_id, name, code FROM items ORDER BY sort_order, id")
             : QStringLiteral("SELECT id, category_id, name, code FROM items ORDER BY category_id, sort_order, id");
}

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
    append(names, values[2]);
    append(codes, values[3]);
  }

  CatalogueIndexKind kind;
  std::vector<std::int64_t> ids;
  std::vector<std::int64_t> categoryIds;
  CatalogueSearchIndex::Column names;
  CatalogueSearchIndex::Column codes;

 private:
  void append(CatalogueSearchIndex::Column& column, SqlValue& value) const {
    column.starts.push_back(column.text.size());
    if (auto* stored = std::get_if<QString>(&value)) column.text += foldedForSearch(kind, std::move(*stored));
    column.text += QChar(u'\0');
  }
};

SessionJob readIndex(CatalogueIndexKind kind) {
  return [kind](SqliteSession& session) {
    IndexSink sink(kind);
    session.select(indexedColumns(kind), {}, sink);
    StatementResult result;
    result.mapped = IndexPointer(std::make_shared<CatalogueSearchIndex>(
        kind, std::move(sink.ids), std::move(sink.categoryIds), std::move(sink.names), std::move(sink.codes)));
    return result;
  };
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
                                           std::vector<std::int64_t> categoryIds, Column names, Column codes)
    : kind_(kind),
      ids_(std::move(ids)),
      categoryIds_(std::move(categoryIds)),
      names_(std::move(names)),
      codes_(std::move(codes)) {
  names_.starts.push_back(names_.text.size());
  codes_.starts.push_back(codes_.text.size());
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
  Task<StatementResult> reading = db.runSelect(readIndex(kind));
  co_return takeIndex(co_await std::move(reading));
}

Stream<IndexPointer> watchCatalogueSearchIndex(DatabaseExecutor db, CatalogueIndexKind kind) {
  return db.watchSelect(readIndex(kind), {ItemsTable::tableInfo().name()}, &takeIndex);
}

}  // namespace morvado
