// Reading an items file into a grid and planning it against the catalogue.
#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/database/select_query.h"
#include "core/utils/background.h"
#include "domain/sell_unit.h"
#include "features/inventory/data/csv_text.h"
#include "features/inventory/data/item_bulk_io.h"
#include "features/inventory/data/item_cell_parsers.h"
#include "features/inventory/data/xlsx_sheet_reader.h"

#include <QRegularExpression>

#include <map>
#include <unordered_map>

namespace morvado {

namespace {

constexpr int kMaxNameLength = 100;

using tables::categories;
using tables::items;

QString quotedText(const QString& text) { return u'"' + text + u'"'; }

bool isBlankRow(const std::vector<QString>& row) {
  return std::all_of(row.begin(), row.end(), [](const QString& cell) { return cell.isEmpty(); });
}

struct Catalogue {
  std::unordered_map<QString, std::shared_ptr<const Item>> byCode;
  std::unordered_map<QString, std::shared_ptr<const Item>> byNameAndCategory;
  std::set<QString> categoryNames;
};

Catalogue catalogueOf(const std::vector<Item>& allItems, const std::vector<Category>& allCategories) {
  Catalogue catalogue;
  std::map<std::int64_t, QString> categoryNames;
  for (const Category& category : allCategories) {
    categoryNames[category.id] = category.name;
    catalogue.categoryNames.insert(category.name.trimmed().toLower());
  }
  for (const Item& read : allItems) {
    auto item = std::make_shared<const Item>(read);
    const QString code = item->code.value_or(QString()).trimmed().toLower();
    if (!code.isEmpty()) catalogue.byCode[code] = item;
    const auto category = categoryNames.find(item->categoryId);
    const QString categoryName = category == categoryNames.end() ? QString() : category->second.toLower();
    catalogue.byNameAndCategory[item->name.trimmed().toLower() + u'|' + categoryName] = item;
  }
  return catalogue;
}

std::vector<ItemAddOn> parseAddOns(const QString& cell, bool decimalComma) {
  std::vector<ItemAddOn> addOns;
  static const QRegularExpression separators(QStringLiteral("[|;]"));
  for (const QString& raw : cell.split(separators)) {
    const QString part = raw.trimmed();
    if (part.isEmpty()) continue;
    const qsizetype colon = part.lastIndexOf(u':');
    ItemAddOn addOn;
    if (colon <= 0) {
      addOn.name = part;
    } else {
      addOn.name = part.left(colon).trimmed();
      addOn.price = parseSheetNumber(part.mid(colon + 1), decimalComma).value_or(0);
    }
    if (!addOn.name.isEmpty()) addOns.push_back(addOn);
  }
  return addOns;
}

class Planner {
 public:
  Planner(const SheetGrid& grid, Catalogue catalogue) : grid_(grid), catalogue_(std::move(catalogue)) {}

  std::optional<std::size_t> headerIndex() const {
    for (std::size_t i = 0; i < grid_.rows.size(); ++i) {
      if (!isBlankRow(grid_.rows[i])) return i;
    }
    return std::nullopt;
  }

  void mapHeader(const std::vector<QString>& header) {
    for (std::size_t c = 0; c < header.size(); ++c) {
      const std::optional<ItemColumn> column = matchItemColumn(header[c]);
      if (!column) {
        if (!header[c].isEmpty()) plan.ignoredHeaders << header[c];
      } else if (!columns_.contains(*column)) {
        columns_[*column] = c;
      }
    }
  }

  bool hasRequiredColumns(int headerRow) {
    for (ItemColumn required : {ItemColumn::name, ItemColumn::price}) {
      if (columns_.contains(required)) continue;
      plan.errors.push_back({headerRow, QStringLiteral("Missing required column \"%1\". Download the template to see "
                                                       "the expected headers.")
                                            .arg(itemColumnHeader(required))});
    }
    return plan.errors.empty();
  }

  void planRow(const std::vector<QString>& cells, int n) {
    if (isBlankRow(cells)) return;
    const auto cell = [&](ItemColumn column) {
      const auto at = columns_.find(column);
      if (at == columns_.end() || at->second >= cells.size()) return QString();
      return cells[at->second];
    };
    const auto number = [&](ItemColumn column) { return parseSheetNumber(cell(column), grid_.decimalComma); };
    const auto error = [&](const QString& message) { plan.errors.push_back({n, message}); };
    const auto warn = [&](const QString& message) { plan.warnings.push_back({n, message}); };

    ItemImportRow row;
    row.rowNumber = n;
    row.name = cell(ItemColumn::name).trimmed();
    if (row.name.isEmpty()) return error(QStringLiteral("Name is empty"));
    if (row.name.size() > kMaxNameLength) {
      return error(QStringLiteral("%1 is longer than 100 characters").arg(quotedText(row.name)));
    }
    row.price = number(ItemColumn::price);
    const QString code = cell(ItemColumn::code).trimmed();
    row.category = cell(ItemColumn::category).trimmed();
    if (row.category.isEmpty()) row.category = QStringLiteral("General");

    if (!code.isEmpty()) {
      row.code = code;
      const QString key = code.toLower();
      if (const auto seen = codeRows_.find(key); seen != codeRows_.end()) {
        return error(QStringLiteral("Code %1 repeats row %2").arg(quotedText(code)).arg(seen->second));
      }
      codeRows_[key] = n;
      if (const auto found = catalogue_.byCode.find(key); found != catalogue_.byCode.end()) row.existing = found->second;
    }
    const QString& categoryKey = categoryKeyOf(row.category);
    if (!row.existing) {
      const auto found = catalogue_.byNameAndCategory.find(row.name.toLower() + u'|' + categoryKey);
      if (found != catalogue_.byNameAndCategory.end()) row.existing = found->second;
    }
    if (!row.existing && (!row.price || *row.price < 0)) {
      return error(QStringLiteral("%1: RetailPrice is missing or invalid").arg(quotedText(row.name)));
    }
    if (row.existing && row.price && *row.price < 0) {
      return error(QStringLiteral("%1: price cannot be negative").arg(quotedText(row.name)));
    }
    row.tax = number(ItemColumn::tax);
    if (row.tax && (*row.tax < 0 || *row.tax > 100)) {
      return error(QStringLiteral("%1: Tax% must be 0\u2013100").arg(quotedText(row.name)));
    }

    const QString hsn = cell(ItemColumn::hsn);
    static const QRegularExpression hsnDigits(QStringLiteral("^\\d{4,8}$"));
    if (!hsn.isEmpty() && !hsnDigits.match(hsn).hasMatch()) {
      warn(QStringLiteral("%1: HSN %2 is not 4\u20138 digits").arg(quotedText(row.name), quotedText(hsn)));
    }
    if (row.existing && row.code && row.existing->name.trimmed().toLower() != row.name.toLower()) {
      warn(QStringLiteral("Code %1 renames %2 to %3")
               .arg(quotedText(code), quotedText(row.existing->name), quotedText(row.name)));
    }
    const QString unitCell = cell(ItemColumn::sellUnit);
    if (!unitCell.isEmpty()) {
      const SellUnit unit = sellUnitFromStorage(unitCell);
      row.sellUnit = QString::fromUtf8(unit.code.data(), static_cast<qsizetype>(unit.code.size()));
      if (*row.sellUnit == u"NOS" && unitCell.toUpper() != u"NOS") {
        warn(QStringLiteral("%1: unknown unit %2, using NOS").arg(quotedText(row.name), quotedText(unitCell)));
      }
    }
    if (const QString addOns = cell(ItemColumn::addOns); !addOns.isEmpty()) {
      row.addOns = parseAddOns(addOns, grid_.decimalComma);
    }
    if (const QString presets = cell(ItemColumn::presets); !presets.isEmpty()) {
      row.presets = std::vector<ItemPresetEntry>{};
      static const QRegularExpression separators(QStringLiteral("[|;]"));
      static const QRegularExpression pairSeparators(QStringLiteral("[=:]"));
      for (const QString& part : presets.split(separators)) {
        const QStringList pieces = part.split(pairSeparators);
        const std::optional<double> quantity = parseSheetNumber(pieces.value(0), grid_.decimalComma);
        const std::optional<double> price =
            pieces.size() > 1 ? parseSheetNumber(pieces.at(1), grid_.decimalComma) : std::nullopt;
        if (quantity && price && *quantity > 0 && *price > 0) {
          row.presets->push_back({*price, *quantity});
        } else {
          warn(QStringLiteral("%1: preset %2 ignored (use qty=price, e.g. 0.5=300)")
                   .arg(quotedText(row.name), quotedText(part)));
        }
      }
    }
    if (!catalogue_.categoryNames.contains(categoryKey) && !plan.newCategories.contains(row.category)) {
      plan.newCategories << row.category;
    }
    row.wholesale = number(ItemColumn::wholesale);
    row.cost = number(ItemColumn::cost);
    row.stock = number(ItemColumn::stock);
    row.lowStock = number(ItemColumn::lowStock);
    row.discountPercent = number(ItemColumn::discountPercent);
    row.discountAmount = number(ItemColumn::discountAmount);
    row.unlimited = parseSheetFlag(cell(ItemColumn::unlimited));
    row.priceIncludesTax = parseSheetFlag(cell(ItemColumn::priceIncludesTax));
    row.active = parseSheetFlag(cell(ItemColumn::active));
    if (!hsn.isEmpty()) row.hsn = hsn;
    for (const auto& [column, at] : columns_) {
      if (at < cells.size() && !cells[at].isEmpty()) row.filled.set(static_cast<std::size_t>(column));
    }
    plan.rows.push_back(std::move(row));
  }

  ItemImportPlan plan;

 private:
  // Lower-cased; rows repeat a few category texts, so each is lower-cased once.
  const QString& categoryKeyOf(const QString& category) {
    auto found = categoryKeys_.find(category);
    if (found == categoryKeys_.end()) found = categoryKeys_.emplace(category, category.toLower()).first;
    return found->second;
  }

  const SheetGrid& grid_;
  Catalogue catalogue_;
  std::map<ItemColumn, std::size_t> columns_;
  std::unordered_map<QString, int> codeRows_;
  std::unordered_map<QString, QString> categoryKeys_;
};

}  // namespace

SheetGrid ItemBulkIO::readGridNow(const QByteArray& bytes, bool isXlsx) {
  return isXlsx ? XlsxSheetReader::read(bytes) : CsvText::readBytes(bytes);
}

Task<SheetGrid> ItemBulkIO::readGrid(QByteArray bytes, bool isXlsx) {
  co_return co_await runInBackground([bytes = std::move(bytes), isXlsx] { return readGridNow(bytes, isXlsx); });
}

Task<ItemImportPlan> ItemBulkIO::plan(DatabaseExecutor db, SheetGrid grid, BulkProgress progress) {
  Planner planner(grid, {});
  const std::optional<std::size_t> headerAt = planner.headerIndex();
  if (!headerAt) {
    planner.plan.errors.push_back({0, QStringLiteral("The file is empty")});
    co_return std::move(planner.plan);
  }
  const int headerRow = static_cast<int>(*headerAt) + 1;
  planner.mapHeader(grid.rows[*headerAt]);
  if (!planner.hasRequiredColumns(headerRow)) co_return std::move(planner.plan);

  Task<std::vector<Item>> readingItems = db.select(items()).orderBy({items().id.asc()}).get();
  const std::vector<Item> allItems = co_await std::move(readingItems);
  Task<std::vector<Category>> readingCategories = db.select(categories()).get();
  const std::vector<Category> allCategories = co_await std::move(readingCategories);

  Planner full(grid, catalogueOf(allItems, allCategories));
  full.mapHeader(grid.rows[*headerAt]);
  const std::size_t total = grid.rows.size();
  full.plan.rows.reserve(total - *headerAt - 1);
  for (std::size_t i = *headerAt + 1; i < total; ++i) {
    full.planRow(grid.rows[i], static_cast<int>(i) + 1);
    progress.step(i + 1, total);
  }
  co_return std::move(full.plan);
}

}  // namespace morvado
