// Reading an items file into a grid and planning it against the catalogue.
#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/database/select_query.h"
#include "core/utils/background.h"
#include "domain/sell_unit.h"
#include "features/inventory/data/csv_text.h"
#include "features/inventory/data/item_bulk_io.h"
#include "features/inventory/data/item_cell_parsers.h"
#include "features/inventory/data/sheet_number.h"
#include "features/inventory/data/xlsx_sheet_reader.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include <map>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace morvado {

namespace {

// Reads an items file into a grid of cells and works out what importing it would do, without
// writing to the database. readFile loads the bytes, readGrid parses them, and plan finds the
// header row, reads items and categories, and runs a Planner over the rows below it in the
// background. The Planner matches each row to an existing item, by code first and then by name and
// category, and collects accepted rows, errors, warnings and new categories in one ItemImportPlan.
// Rows must go through in sheet order, because repeated codes are reported against the earlier
// row.
constexpr int kMaxNameLength = 100;
// Title rows above the headers: the headers are looked for in this many rows with text.
constexpr int kHeaderSearchRows = 20;
// Longer names are cut in messages, so an absurd cell cannot swamp the preview.
constexpr int kQuotedNameLength = 200;

using tables::categories;
using tables::items;

// The message keeps the first 200 characters of a longer text, then an ellipsis inside the closing
// quote.
QString quotedName(const QString& text) {
  if (text.size() <= kQuotedNameLength) return u'"' + text + u'"';
  return u'"' + text.left(kQuotedNameLength) + QStringLiteral("\u2026\"");
}

// The sheet's headers as the export and the template write them.
bool isRegistersOwnSheet(const SheetGrid& grid) {
  // The match is exact: a title row above, a renamed header or a changed column order makes the
  // sheet count as someone else's.
  if (grid.rows.empty() || grid.rows.front().cells.size() != kItemColumnCount) return false;
  for (std::size_t c = 0; c < kItemColumnCount; ++c) {
    if (grid.rows.front().cells[c] != itemColumnHeader(allItemColumns()[c])) return false;
  }
  return true;
}

// Codes match whatever their letter case, compared letter by letter: a plan of a million
// codes keeps no lower-cased copy of each.
struct CodeHash {
  // Must lower-case exactly as SameCode does, or equal codes would land in different buckets: "a1"
  // and "A1" both give 97 * 31 + 49 = 3056. Overflow of the unsigned hash merely wraps.
  std::size_t operator()(const QString& code) const noexcept {
    std::size_t hash = 0;
    for (const QChar ch : code) hash = hash * 31 + ch.toLower().unicode();
    return hash;
  }
};
struct SameCode {
  bool operator()(const QString& a, const QString& b) const noexcept {
    // Lower-casing one QChar at a time never changes the length, so codes of different lengths
    // cannot match.
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
      if (a[i].toLower() != b[i].toLower()) return false;
    }
    return true;
  }
};
template <class T>
using CodeMap = std::unordered_map<QString, T, CodeHash, SameCode>;

// Both maps point at the same Item copy, and a planned row shares that pointer, so an item is
// copied once however it is found.
struct Catalogue {
  CodeMap<std::shared_ptr<const Item>> byCode;
  std::unordered_map<QString, std::shared_ptr<const Item>> byNameAndCategory;
  std::set<QString> categoryNames;
};

// When two items share a key the later one in the list wins; plan() reads them by ascending id, so
// that is the highest id.
Catalogue catalogueOf(const std::vector<Item>& allItems, const std::vector<Category>& allCategories) {
  Catalogue catalogue;
  std::map<std::int64_t, QString> categoryNames;
  for (const Category& category : allCategories) {
    categoryNames[category.id] = category.name;
    catalogue.categoryNames.insert(category.name.trimmed().toLower());
  }
  for (const Item& read : allItems) {
    auto item = std::make_shared<const Item>(read);
    const QString code = item->code.value_or(QString()).trimmed();
    // Items without a code are reachable only through name and category.
    if (!code.isEmpty()) catalogue.byCode[code] = item;
    const auto category = categoryNames.find(item->categoryId);
    const QString categoryName = category == categoryNames.end() ? QString() : category->second.toLower();
    // "Masala Dosa" in "Tiffin" is filed under "masala dosa|tiffin"; planRow has to build its
    // lookup key the same way.
    catalogue.byNameAndCategory[item->name.trimmed().toLower() + u'|' + categoryName] = item;
  }
  return catalogue;
}

// Header cells mapped to columns, the leftmost of each column winning, and the
// headers as the file writes them.
struct HeaderMap {
  // columns and texts are filled together, so a column found in one has its header text in the
  // other. The texts are copies, which lets the map outlive the grid's rows.
  std::map<ItemColumn, std::size_t> columns;
  std::map<ItemColumn, QString> texts;
  QStringList ignored;

  explicit HeaderMap(const std::vector<QStringView>& header) {
    for (std::size_t c = 0; c < header.size(); ++c) {
      const std::optional<ItemColumn> column = matchItemColumn(header[c]);
      // Blank header cells are passed over silently; only text that names no known column is
      // listed as ignored.
      if (!column) {
        if (!header[c].isEmpty()) ignored << header[c].toString();
      } else if (!columns.contains(*column)) {
        columns[*column] = c;
        texts[*column] = header[c].toString();
      }
    }
  }
  bool hasRequired() const { return columns.contains(ItemColumn::name) && columns.contains(ItemColumn::price); }
};

// The first row with text among the first ones that names both required
// columns; without one, the first row with text (whose missing columns are reported).
std::optional<std::size_t> headerRowIndex(const SheetGrid& grid) {
  std::optional<std::size_t> first;
  int looked = 0;
  for (std::size_t i = 0; i < grid.rows.size() && looked < kHeaderSearchRows; ++i) {
    if (grid.rows[i].isBlank()) continue;
    if (!first) first = i;
    ++looked;
    if (HeaderMap(grid.rows[i].cells).hasRequired()) return i;
  }
  return first;
}

// "^\d{4,8}$": four to eight digits and nothing else.
bool isHsnDigits(QStringView text) {
  if (text.size() < 4 || text.size() > 8) return false;
  // Compares with '0' to '9' because QChar::isDigit would also accept the digits of other scripts.
  return std::all_of(text.begin(), text.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
}

// Turns a scaled whole number back into a real: 9700 with per = 1000 gives 9.7. None stays none,
// which differs from 0.
std::optional<double> exactValue(const std::optional<std::int64_t>& scaled, double per) {
  if (!scaled) return std::nullopt;
  return static_cast<double>(*scaled) / per;
}

// Works on one sheet. The grid and the header map are held by reference and must outlive it.
// cells_, n_ and name_ describe the row in hand: planRow sets them and the helpers read them, so
// the helpers make sense only during a planRow call.
class Planner {
 public:
  Planner(const SheetGrid& grid, const HeaderMap& header, Catalogue catalogue)
      : grid_(grid), header_(header), catalogue_(std::move(catalogue)) {}

  // Checks run in order and the first failure ends the row, so a refused row adds one error and
  // nothing to plan.rows. Blank rows are skipped without a message.
  void planRow(const SheetGridRow& cells) {
    if (cells.isBlank()) return;
    cells_ = &cells;
    n_ = cells.number;
    ItemImportRow row;
    row.rowNumber = n_;
    // Uses error and not rowError until name_ is set below, since name_ still holds the name of an
    // earlier row.
    if (const auto fault = cellFault(ItemColumn::name)) return error(*fault);
    row.name = cell(ItemColumn::name).toString();
    if (row.name.isEmpty()) return error(QStringLiteral("Name is empty"));
    if (row.name.size() > kMaxNameLength) {
      return error(QStringLiteral("%1 is longer than 100 characters").arg(quotedName(row.name)));
    }
    name_ = quotedName(row.name);
    if (const auto fault = cellFault(ItemColumn::code)) return rowError(*fault);
    const QStringView code = cell(ItemColumn::code);
    row.category = categoryText(cell(ItemColumn::category));

    if (!code.isEmpty()) {
      row.code = code.toString();
      if (const auto seen = codeRows_.find(*row.code); seen != codeRows_.end()) {
        return error(QStringLiteral("Code %1 repeats row %2").arg(quotedName(*row.code), QString::number(seen->second)));
      }
      // Recorded before the remaining checks, so even a row refused later holds its code: if row 5
      // has "dosa01" and a bad price, "DOSA01" in row 9 is still reported as repeating row 5.
      codeRows_.emplace(*row.code, n_);
      if (const auto found = catalogue_.byCode.find(*row.code); found != catalogue_.byCode.end()) {
        row.existing = found->second;
      }
    }
    const QString& categoryKey = categoryKeyOf(row.category);
    // Also reached when the code is unknown to the catalogue, so a row that gives a known item a
    // new code still matches it by name and category.
    if (!row.existing) {
      const auto found = catalogue_.byNameAndCategory.find(row.name.toLower() + u'|' + categoryKey);
      if (found != catalogue_.byNameAndCategory.end()) row.existing = found->second;
    }
    if (const auto fault = cellFault(ItemColumn::category)) return rowError(*fault);
    if (row.category.size() > kMaxNameLength) {
      return rowError(QStringLiteral("Category %1 is longer than 100 characters").arg(quotedName(row.category)));
    }

    std::optional<std::int64_t> price;
    if (!readNumber(ItemColumn::price, SheetNumberKind::money, price)) return;
    // A new item needs a price, though 0 is accepted. For an existing item an empty price cell is
    // fine and leaves row.price unset.
    if (!row.existing && (!price || *price < 0)) return rowError(QStringLiteral("RetailPrice is missing or invalid"));
    if (row.existing && price && *price < 0) return rowError(QStringLiteral("price cannot be negative"));
    if (price) row.price = Money::fromPaise(*price);
    std::optional<std::int64_t> tax;
    if (!readNumber(ItemColumn::tax, SheetNumberKind::percent, tax)) return;
    // Percentages arrive in hundredths: 18 percent is 1800 and the upper limit is 10000.
    if (tax && (*tax < 0 || *tax > 100 * 100)) return rowError(QStringLiteral("Tax% must be 0\u2013100"));
    row.tax = exactValue(tax, 100);
    if (!readOtherNumbers(row)) return;
    // These columns do not pass through readNumber, which reports faulty cells itself, so their
    // faults are looked for here. All of it happens before acceptance, so a broken formula refuses
    // the row.
    for (const ItemColumn column : {ItemColumn::unlimited, ItemColumn::hsn, ItemColumn::priceIncludesTax,
                                    ItemColumn::sellUnit, ItemColumn::active, ItemColumn::addOns,
                                    ItemColumn::presets}) {
      if (const auto fault = cellFault(column)) return rowError(*fault);
    }
    // Add-ons are parsed before acceptance because a bad add-on price refuses the row; presets can
    // wait, as theirs only warn.
    if (const QStringView text = cell(ItemColumn::addOns); !text.isEmpty() && !readAddOns(text.toString(), row.addOns)) {
      return;
    }

    // From here on the row is accepted; the following steps only add warnings.
    const QStringView hsn = cell(ItemColumn::hsn);
    // Only a warning: the text is still stored in row.hsn further down.
    if (!hsn.isEmpty() && !isHsnDigits(hsn)) {
      warn(QStringLiteral("%1: HSN %2 is not 4\u20138 digits").arg(name_, quotedName(hsn.toString())));
    }
    // Can only fire for a match by code, since a match by name has the same name already.
    // Differences in letter case alone do not count as renaming.
    if (row.existing && row.code && row.existing->name.trimmed().toLower() != row.name.toLower()) {
      warn(QStringLiteral("Code %1 renames %2 to %3")
               .arg(quotedName(*row.code), quotedName(row.existing->name), quotedName(row.name)));
    }
    const QStringView unitCell = cell(ItemColumn::sellUnit);
    if (!unitCell.isEmpty()) {
      const SellUnit unit = sellUnitFromStorage(unitCell.toString());
      row.sellUnit = QString::fromUtf8(unit.code.data(), static_cast<qsizetype>(unit.code.size()));
      // NOS for a cell that does not itself say NOS marks a unit that was not recognised. The row
      // goes on with NOS.
      if (*row.sellUnit == u"NOS" && unitCell.compare(u"NOS", Qt::CaseInsensitive) != 0) {
        warn(QStringLiteral("%1: unknown unit %2, using NOS").arg(name_, quotedName(unitCell.toString())));
      }
    }
    if (const QStringView presets = cell(ItemColumn::presets); !presets.isEmpty()) {
      // A filled cell gives a list even if every preset in it was ignored; an empty cell leaves
      // the pointer null.
      row.presets = std::make_shared<const std::vector<ItemPresetEntry>>(readPresets(presets.toString()));
    }
    // insert().second is true only the first time a text is seen, so it is listed once, in order
    // of appearance. Refused rows have returned by now and so add no category.
    if (!catalogue_.categoryNames.contains(categoryKey) && newCategories_.insert(row.category).second) {
      plan.newCategories << row.category;
    }
    row.unlimited = parseSheetFlag(cell(ItemColumn::unlimited));
    row.priceIncludesTax = parseSheetFlag(cell(ItemColumn::priceIncludesTax));
    row.active = parseSheetFlag(cell(ItemColumn::active));
    if (!hsn.isEmpty()) row.hsn = hsn.toString();
    // Marks the columns in which this row has text, so that an empty cell can be told apart from a
    // value. Rows may be shorter than the header, hence the check on at.
    for (const auto& [column, at] : header_.columns) {
      if (at < cells.cells.size() && !cells.cells[at].isEmpty()) row.filled.set(static_cast<std::size_t>(column));
    }
    plan.rows.push_back(std::move(row));
  }

  // Public because plan() fills in the header details before the rows and moves the result out
  // after them.
  ItemImportPlan plan;

 private:
  // A column the file lacks and a row too short to reach it both read as an empty cell.
  QStringView cell(ItemColumn column) const {
    const auto at = header_.columns.find(column);
    if (at == header_.columns.end() || at->second >= cells_->cells.size()) return {};
    return cells_->cells[at->second];
  }
  SheetCellKind kindOf(ItemColumn column) const {
    const auto at = header_.columns.find(column);
    // Text for an unmapped column lets readNumber treat it as plainly empty, without asking for a
    // header that does not exist.
    return at == header_.columns.end() ? SheetCellKind::text : cells_->kindAt(at->second);
  }
  // The column must be mapped, as at() throws otherwise. Callers get here only after finding the
  // column or a value in it.
  const QString& headerOf(ItemColumn column) const { return header_.texts.at(column); }

  // An error value or a formula without its result, in a column the import reads.
  std::optional<QString> cellFault(ItemColumn column) const {
    if (!header_.columns.contains(column)) return std::nullopt;
    return sheetCellFaultText(kindOf(column), headerOf(column), cell(column));
  }

  void error(const QString& message) { plan.errors.push_back({n_, message}); }
  // An error about the named row: "\"Tea\": ...".
  void rowError(const QString& message) { error(name_ + QStringLiteral(": ") + message); }
  void warn(const QString& message) { plan.warnings.push_back({n_, message}); }

  // The cell as a number, none when it is empty; false (with the row's error) when it holds none to use.
  bool readNumber(ItemColumn column, SheetNumberKind kind, std::optional<std::int64_t>& into) {
    const QStringView text = cell(column);
    // A formula without its result may have no text either, but it must go on to be reported, not
    // pass as an empty cell. For a truly empty cell into is left untouched, so callers start it as
    // none.
    if (text.isEmpty() && kindOf(column) != SheetCellKind::formulaWithoutValue) return true;
    // The result is a whole number in the smallest unit of its kind: paise, thousandths or
    // hundredths of a percent. Range checks can then compare integers exactly.
    const SheetNumberRead read = readSheetNumber(text, kindOf(column), kind, grid_.decimalComma);
    if (!read.scaled) {
      rowError(sheetNumberFaultText(read.fault, headerOf(column), text, kind));
      return false;
    }
    into = read.scaled;
    return true;
  }

  // Returns false with the row's error already added, so the caller just stops.
  bool readOtherNumbers(ItemImportRow& row) {
    const auto money = [&](ItemColumn column, std::optional<Money>& into) {
      std::optional<std::int64_t> paise;
      if (!readNumber(column, SheetNumberKind::money, paise)) return false;
      if (paise && *paise < 0) {
        rowError(QStringLiteral("%1 cannot be negative").arg(headerOf(column)));
        return false;
      }
      if (paise) into = Money::fromPaise(*paise);
      return true;
    };
    const auto quantity = [&](ItemColumn column, std::optional<double>& into) {
      std::optional<std::int64_t> thousandths;
      if (!readNumber(column, SheetNumberKind::quantity, thousandths)) return false;
      into = exactValue(thousandths, 1000);
      return true;
    };
    std::optional<std::int64_t> discount;
    // The chain stops at the first column that fails, which keeps a row to one error however many
    // of its numbers are bad.
    if (!money(ItemColumn::wholesale, row.wholesale) || !money(ItemColumn::cost, row.cost) ||
        !quantity(ItemColumn::stock, row.stock) || !quantity(ItemColumn::lowStock, row.lowStock) ||
        !readNumber(ItemColumn::discountPercent, SheetNumberKind::percent, discount) ||
        !money(ItemColumn::discountAmount, row.discountAmount)) {
      return false;
    }
    // Checked after the chain, still in hundredths: 12.5 percent is 1250 here and becomes 12.5
    // again below.
    if (discount && (*discount < 0 || *discount > 100 * 100)) {
      rowError(QStringLiteral("%1 must be 0\u2013100").arg(headerOf(ItemColumn::discountPercent)));
      return false;
    }
    row.discountPercent = exactValue(discount, 100);
    return true;
  }

  // Parts split at "|" and ";"; the price after a part's last ":" ("Cheese:25"),
  // none for a part without one. A price that does not read refuses the row.
  bool readAddOns(const QString& text, std::shared_ptr<const std::vector<ItemAddOn>>& into) {
    static const QRegularExpression separators(QStringLiteral("[|;]"));
    std::vector<ItemAddOn> addOns;
    for (const QString& raw : text.split(separators)) {
      const QString part = raw.trimmed();
      // Doubled or trailing separators, as in "Cheese:25||", leave empty parts that are dropped
      // without a message.
      if (part.isEmpty()) continue;
      const qsizetype colon = part.lastIndexOf(u':');
      ItemAddOn addOn;
      // Covers both no colon (-1) and a leading one (0): with no name in front of it the whole
      // part is taken as the name.
      if (colon <= 0) {
        addOn.name = part;
      } else {
        addOn.name = part.left(colon).trimmed();
        const QString price = part.mid(colon + 1).trimmed();
        // "Cheese:" is accepted and leaves the price unset, the same as "Cheese".
        if (!price.isEmpty()) {
          const SheetNumberRead read = readSheetNumber(price, SheetCellKind::text, SheetNumberKind::money,
                                                       grid_.decimalComma);
          if (!read.scaled) {
            rowError(sheetNumberFaultText(read.fault, QStringLiteral("the price of add-on %1").arg(quotedName(addOn.name)),
                                          price, SheetNumberKind::money));
            return false;
          }
          addOn.price = Money::fromPaise(*read.scaled);
        }
      }
      if (!addOn.name.isEmpty()) addOns.push_back(addOn);
    }
    into = std::make_shared<const std::vector<ItemAddOn>>(std::move(addOns));
    return true;
  }

  // Unlike an add-on, a preset that does not read is dropped with a warning and the row stays.
  // "0.5=75" reads as 500 thousandths and 7500 paise, giving quantity 0.5 at 75 rupees; "0.5:75"
  // means the same.
  std::vector<ItemPresetEntry> readPresets(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[|;]"));
    static const QRegularExpression pairSeparators(QStringLiteral("[=:]"));
    std::vector<ItemPresetEntry> presets;
    for (const QString& part : text.split(separators)) {
      const QStringList pieces = part.split(pairSeparators);
      const auto piece = [&](qsizetype i, SheetNumberKind kind) -> std::optional<std::int64_t> {
        // A missing or blank piece counts as none, so "5" or "=75" ends in the warning below.
        if (i >= pieces.size() || pieces.at(i).trimmed().isEmpty()) return std::nullopt;
        return readSheetNumber(pieces.at(i), SheetCellKind::text, kind, grid_.decimalComma).scaled;
      };
      const std::optional<std::int64_t> quantity = piece(0, SheetNumberKind::quantity);
      const std::optional<std::int64_t> price = piece(1, SheetNumberKind::money);
      // Both numbers must be above zero; a preset for quantity 0 or price 0 is ignored.
      if (quantity && price && *quantity > 0 && *price > 0) {
        presets.push_back({Money::fromPaise(*price), static_cast<double>(*quantity) / 1000});
      } else {
        warn(QStringLiteral("%1: preset %2 ignored (use qty=price, e.g. 0.5=300)").arg(name_, quotedName(part)));
      }
    }
    return presets;
  }

  // Rows repeat a few category texts: the rows of one share its text.
  QString categoryText(QStringView cell) {
    // An empty category is planned as "General" from the start, so matching by name also looks
    // there.
    if (cell.isEmpty()) return QStringLiteral("General");
    auto found = categoryTexts_.find(cell.toString());
    if (found == categoryTexts_.end()) found = categoryTexts_.emplace(cell.toString(), cell.toString()).first;
    // QString copies share their buffer, so thousands of "Grocery" rows hold that text once.
    return found->second;
  }

  // Lower-cased; rows repeat a few category texts, so each is lower-cased once.
  const QString& categoryKeyOf(const QString& category) {
    auto found = categoryKeys_.find(category);
    if (found == categoryKeys_.end()) found = categoryKeys_.emplace(category, category.toLower()).first;
    // The reference stays valid while later categories are added, because unordered_map does not
    // move its elements when it grows. planRow holds on to it through the whole row.
    return found->second;
  }

  const SheetGrid& grid_;
  const HeaderMap& header_;
  Catalogue catalogue_;
  // Points into the grid for the current row only; plan() empties that row right after planRow
  // returns.
  const SheetGridRow* cells_ = nullptr;
  int n_ = 0;
  QString name_;
  // Maps a code to the number of the row that first used it, ignoring letter case.
  CodeMap<int> codeRows_;
  std::unordered_map<QString, QString> categoryKeys_;
  std::unordered_map<QString, QString> categoryTexts_;
  std::unordered_set<QString> newCategories_;  // those of plan.newCategories, to look up
};

}  // namespace

// Works synchronously on the calling thread; readGrid is the wrapper that moves it to the
// background.
SheetGrid ItemBulkIO::readGridNow(const QByteArray& bytes, bool isXlsx) {
  if (isXlsx) return XlsxSheetReader::read(bytes);
  SheetGrid grid = CsvText::readBytes(bytes);
  // Only the register's own files carry its guard against formulas; a "'" elsewhere is the user's.
  if (isRegistersOwnSheet(grid)) {
    for (SheetGridRow& row : grid.rows) {
      // The guard is removed by narrowing the view, so the cell text itself is not copied.
      for (QStringView& cell : row.cells) cell = CsvText::unguarded(cell);
    }
  }
  return grid;
}

Task<QByteArray> ItemBulkIO::readFile(QString path) {
  co_return co_await runInBackground([path] {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
    // Refuses a file that is plainly too large before any memory is reserved for it.
    if (file.size() > SheetLimits::kMaxFileBytes) throw SheetTooLarge::fileSize();
    QByteArray bytes;
    bytes.reserve(file.size());
    // A file whose size told nothing (one still growing, a device) is held to the limit as it is read.
    for (QByteArray part; !(part = file.read(1 << 20)).isEmpty();) {
      // Tested before appending, so bytes never grows past the limit; a file of exactly the limit
      // passes.
      if (bytes.size() + part.size() > SheetLimits::kMaxFileBytes) throw SheetTooLarge::fileSize();
      bytes += part;
    }
    return bytes;
  });
}

// The closure takes over the bytes, so the caller need not keep them alive while the parsing runs.
Task<SheetGrid> ItemBulkIO::readGrid(QByteArray bytes, bool isXlsx) {
  co_return co_await runInBackground([bytes = std::move(bytes), isXlsx] { return readGridNow(bytes, isXlsx); });
}

// Problems with the file as a whole come back as an early plan with errors and no rows, before the
// database is touched.
Task<ItemImportPlan> ItemBulkIO::plan(DatabaseExecutor db, SheetGrid grid, BulkProgress progress) {
  ItemImportPlan empty;
  empty.encoding = grid.encoding;
  const std::optional<std::size_t> headerAt = headerRowIndex(grid);
  if (!headerAt) {
    // Row 0 stands for the whole file, as there is no row to blame.
    empty.errors.push_back({0, QStringLiteral("The file is empty")});
    co_return empty;
  }
  const HeaderMap header(grid.rows[*headerAt].cells);
  empty.headerRow = grid.rows[*headerAt].number;
  // True when headerRowIndex fell back to the first row with text. Both required columns can be
  // missing, which gives two errors on that row.
  if (!header.hasRequired()) {
    empty.ignoredHeaders = header.ignored;
    for (ItemColumn required : {ItemColumn::name, ItemColumn::price}) {
      if (header.columns.contains(required)) continue;
      empty.errors.push_back({empty.headerRow, QStringLiteral("Missing required column \"%1\". Download the template to "
                                                               "see the expected headers.")
                                                    .arg(itemColumnHeader(required))});
    }
    co_return empty;
  }

  // The id order settles which of several items with the same code or name the catalogue keeps.
  Task<std::vector<Item>> readingItems = db.select(items()).orderBy({items().id.asc()}).get();
  auto allItems = std::make_shared<std::vector<Item>>(co_await std::move(readingItems));
  Task<std::vector<Category>> readingCategories = db.select(categories()).get();
  auto allCategories = std::make_shared<std::vector<Category>>(co_await std::move(readingCategories));

  // A sheet of a million rows takes seconds to plan: the UI thread only waits for it.
  auto sheet = std::make_shared<SheetGrid>(std::move(grid));
  // The closure shares ownership of the sheet and the lists and copies the header map, so the work
  // uses nothing from the coroutine's own variables.
  Task<ItemImportPlan> planning = runInBackground([sheet, allItems, allCategories, header, firstRow = *headerAt + 1,
                                                   headerRow = empty.headerRow, progress] {
    Planner planner(*sheet, header, catalogueOf(*allItems, *allCategories));
    // Swapping with an empty vector gives the memory back at once; clear() would keep the
    // capacity.
    std::vector<Item>().swap(*allItems);  // the catalogue keeps its own copies
    planner.plan.headerRow = headerRow;
    planner.plan.encoding = sheet->encoding;
    planner.plan.ignoredHeaders = header.ignored;
    const std::size_t total = sheet->rows.size();
    // firstRow is at most total, so this cannot wrap; a header on the last row reserves nothing.
    planner.plan.rows.reserve(total - firstRow);
    for (std::size_t i = firstRow; i < total; ++i) {
      planner.planRow(sheet->rows[i]);
      // What the plan keeps it has copied: the row's cells go as the plan grows.
      sheet->rows[i] = SheetGridRow{};
      // Counts title and header rows too: with the header at index 2 of 100 rows, the first step
      // is 4 of 100 and the last 100 of 100.
      progress.step(i + 1, total);
    }
    // The explicit move is needed because a member of a local object is not moved on return by
    // itself; the whole plan would be copied.
    return std::move(planner.plan);
  });
  co_return co_await std::move(planning);
}

}  // namespace morvado
