/*
 * Turns the bytes of an .xlsx workbook into a grid of text cells, each with a kind. Package opens
 * the zip in memory and hands out its parts as PartReaders, from which the XML reader pulls.
 * Shared strings, styles and workbook settings are read first, because the sheet's cells depend on
 * them; then come the rows, and last the merged ranges are filled. GridBudget counts cells and
 * characters on the way. A passed limit or a damaged part ends the read with an exception, so the
 * caller never gets a partial grid.
 */
#include "features/inventory/data/xlsx_sheet_reader.h"

#include <QBuffer>
#include <QDate>
#include <QXmlStreamReader>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace morvado {

namespace {

using Limits = XlsxSheetReader;

// Used when the workbook part or the relationship that names the first sheet is not found.
const QString kSheetPath = QStringLiteral("xl/worksheets/sheet1.xml");

std::string partNameText(const QString& part) { return part.toStdString(); }

// One part of the package, unpacked while the XML reader asks for it, so a
// sheet is never held packed, unpacked and decoded at once. Gives nothing more
// once the part's limit is passed; the reader then ends early and throwIfFailed
// names the reason.
class PartReader : public QIODevice {
 public:
  // Opens the entry the zip currently stands on, so Package::open has to select it first. The zip
  // has a single current entry: one reader must be closed or destroyed before the next part is
  // opened.
  PartReader(QuaZip* zip, QString path, std::int64_t limit) : file_(zip), path_(std::move(path)), limit_(limit) {
    if (!file_.open(QIODevice::ReadOnly)) {
      throw XlsxFormatError("The workbook part " + partNameText(path_) + " could not be unpacked");
    }
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  ~PartReader() override {
    if (file_.isOpen()) file_.close();
  }

  // The bytes come once, in order, as they are unpacked, so the device offers no seeking and no
  // size.
  bool isSequential() const override { return true; }
  const QString& path() const { return path_; }

  void throwIfFailed() const {
    if (tooLarge_) {
      // A limit at the cap means the size alone was too great. A lower limit is never less than
      // the packed size times the ratio, so passing it proves what the second message says.
      if (limit_ >= Limits::kMaxPartBytes) {
        throw XlsxFormatError("The workbook is too large to import: " + partNameText(path_) + " unpacks to more than 1 GB");
      }
      throw XlsxFormatError("The workbook part " + partNameText(path_) + " unpacks to more than " +
                            std::to_string(Limits::kMaxPackingRatio) +
                            " times its packed size, which no spreadsheet writes: it is not imported");
    }
    if (damaged_) throw XlsxFormatError("The workbook part " + partNameText(path_) + " is damaged");
  }

  // After the XML reader is done: the part's checksum.
  void finish() {
    // Closing is what makes the zip library compare the checksum of the unpacked bytes, so its
    // error code is read only after close.
    throwIfFailed();
    file_.close();
    if (file_.getZipError() != UNZ_OK) throw XlsxFormatError("The workbook part " + partNameText(path_) + " is damaged");
  }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    // Both flags are final: after a failure each further read fails too, and the reason stays for
    // throwIfFailed.
    if (tooLarge_ || damaged_) return -1;
    const qint64 got = file_.read(data, maxSize);
    if (got < 0) {
      damaged_ = true;
      return -1;
    }
    unpacked_ += got;
    // Tested after the read, so the block that crosses the limit is counted and then withheld from
    // the XML reader. A part of exactly the limit still passes.
    if (unpacked_ > limit_) {
      tooLarge_ = true;
      return -1;
    }
    return got;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QuaZipFile file_;
  QString path_;
  std::int64_t limit_;
  std::int64_t unpacked_ = 0;
  bool tooLarge_ = false;
  bool damaged_ = false;
};

// The zip reads from buffer_, which reads from bytes_, so the members must stay declared in this
// order: they are built top down and destroyed in reverse. The readers from open point at zip_ and
// must not outlive the package.
class Package {
 public:
  explicit Package(const QByteArray& bytes) : bytes_(bytes), buffer_(&bytes_), zip_(&buffer_) {
    if (!zip_.open(QuaZip::mdUnzip)) throw XlsxFormatError("The file is not an Excel workbook (.xlsx)");
  }

  // The part to read, none when the package has no such entry.
  std::unique_ptr<PartReader> open(const QString& path) {
    if (!zip_.setCurrentFile(path)) return nullptr;
    QuaZipFileInfo64 info;
    std::int64_t limit = Limits::kMaxPartBytes;
    if (zip_.getCurrentFileInfo(&info)) {
      // Clamped before the multiplication below, so a huge size claimed in the zip's directory
      // can't overflow it.
      const auto packed = static_cast<std::int64_t>(std::min<quint64>(info.compressedSize, Limits::kMaxPartBytes));
      // Small parts get kRatioFreeBytes however well they pack, larger ones their packed size
      // times the ratio, and none more than kMaxPartBytes. Without entry information only that
      // last cap applies.
      limit = std::min(Limits::kMaxPartBytes, std::max(Limits::kRatioFreeBytes, packed * Limits::kMaxPackingRatio));
    }
    return std::make_unique<PartReader>(&zip_, path, limit);
  }

 private:
  QByteArray bytes_;
  QBuffer buffer_;
  QuaZip zip_;
};

// Ends the reading of a part, also when all went well, as finish closes it. The part's own failure
// is tested first: a reader cut off by a limit also reports an XML error, and "Malformed XML"
// would hide the real reason.
void failOnXmlError(const QXmlStreamReader& xml, PartReader& part) {
  part.throwIfFailed();
  if (xml.hasError()) {
    throw XlsxFormatError("Malformed XML in " + partNameText(part.path()) + ": " + xml.errorString().toStdString());
  }
  part.finish();
}

// What the sheet may hold before it is refused: cells (as the grid holds them)
// and characters of text.
class GridBudget {
 public:
  [[noreturn]] static void refuseCells() { throw SheetTooLarge::cells(); }
  // Callers add cells before they grow the grid, so an oversized sheet is refused before its
  // memory is taken.
  void addCells(std::int64_t count) {
    cells_ += count;
    if (cells_ > Limits::kMaxCells) refuseCells();
  }
  void addText(qsizetype characters) {
    characters_ += characters;
    if (characters_ > Limits::kMaxTextCharacters) throw SheetTooLarge::characters();
  }

 private:
  std::int64_t cells_ = 0;
  std::int64_t characters_ = 0;
};

// The texts of every "t" below the current element, joined; the reader ends on its end tag.
QString joinedTexts(QXmlStreamReader& xml) {
  // Rich text is split into runs, each with its own "t": runs "Iced " and "tea" give "Iced tea".
  // readElementText also consumes the end tag of its "t", so depth counts only the other elements.
  // An XML error ends the loop through atEnd, and the caller reports it later.
  QString joined;
  int depth = 1;
  while (depth > 0 && !xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (xml.name() == u"t") {
        joined += xml.readElementText(QXmlStreamReader::IncludeChildElements);
      } else {
        ++depth;
      }
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
    }
  }
  return joined;
}

// Kept in the grid's store: every cell that names one shares its characters.
std::vector<QStringView> sharedStrings(Package& package, GridBudget& budget, SheetText& store) {
  std::unique_ptr<PartReader> part = package.open(QStringLiteral("xl/sharedStrings.xml"));
  if (!part) return {};
  std::vector<QStringView> strings;
  QXmlStreamReader xml(part.get());
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"si") continue;
    // An empty string is pushed too, since cells name strings by position and a skipped one would
    // shift all that follow. The copy is needed because the joined text is a temporary.
    strings.push_back(store.copy(QStringView(joinedTexts(xml)).trimmed()));
    // Counted once here and again for each cell that shows it: a string of 10 characters used by 3
    // cells adds 40 in all.
    budget.addText(strings.back().size());
    // Empty strings add nothing to the text count, so the number of entries has a limit of its
    // own.
    if (static_cast<std::int64_t>(strings.size()) > Limits::kMaxCells) GridBudget::refuseCells();
  }
  failOnXmlError(xml, *part);
  return strings;
}

struct Workbook {
  QString sheetPath = kSheetPath;
  bool date1904 = false;
};

bool isXmlTrue(QStringView value) { return value == u"1" || value == u"true"; }

// Finds the first sheet listed in the workbook: its "sheet" element gives a relationship id, and
// the relationships part maps that id to a path. Whatever is missing on the way leaves the default
// path in place.
Workbook readWorkbook(Package& package) {
  Workbook book;
  const QString workbookPath = QStringLiteral("xl/workbook.xml");
  std::unique_ptr<PartReader> workbook = package.open(workbookPath);
  if (!workbook) return book;
  QString relationId;
  {
    QXmlStreamReader xml(workbook.get());
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      // Read in the same pass because workbookPr stands before the sheets, and the loop ends at
      // the first sheet.
      if (xml.name() == u"workbookPr") book.date1904 = isXmlTrue(xml.attributes().value(QLatin1String("date1904")));
      if (xml.name() != u"sheet") continue;
      for (const QXmlStreamAttribute& attribute : xml.attributes()) {
        if (attribute.qualifiedName() == u"r:id") relationId = attribute.value().toString();
      }
      // Some other prefix may be bound to the relationships namespace, so any attribute with the
      // local name "id" will do. "sheetId" is a different name and doesn't match.
      if (relationId.isEmpty()) {
        for (const QXmlStreamAttribute& attribute : xml.attributes()) {
          if (attribute.name() == u"id") {
            relationId = attribute.value().toString();
            break;
          }
        }
      }
      break;
    }
    // The loop usually stops before the end of the part, so only failures met so far are tested;
    // finish, with its checksum, is for parts read to the end.
    workbook->throwIfFailed();
    if (xml.hasError()) failOnXmlError(xml, *workbook);
  }
  // Closes this part before the next one is opened from the same zip.
  workbook.reset();

  std::unique_ptr<PartReader> relations = package.open(QStringLiteral("xl/_rels/workbook.xml.rels"));
  if (!relations) return book;
  QXmlStreamReader xml(relations.get());
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship" &&
        xml.attributes().value(QLatin1String("Id")) == relationId) {
      QString target = xml.attributes().value(QLatin1String("Target")).toString();
      // A leading slash counts from the package root, anything else from the xl folder:
      // "/xl/worksheets/sheet2.xml" and "worksheets/sheet2.xml" both give
      // "xl/worksheets/sheet2.xml". Zip entries carry no leading slash.
      if (target.startsWith(u'/')) {
        book.sheetPath = target.mid(1);
      } else {
        if (target.startsWith(QStringLiteral("./"))) target.remove(0, 2);
        book.sheetPath = QStringLiteral("xl/") + target;
      }
      relations->throwIfFailed();
      return book;
    }
  }
  failOnXmlError(xml, *relations);
  return book;
}

// How a number style shows its value.
enum class NumberLook : std::uint8_t { plain, date, percentage };

// Built-in formats are named by id alone, with no format code in the workbook to examine. Id 14
// gives a date, 9 a percentage and 2 plain.
NumberLook lookOfBuiltInFormat(int id) {
  if (id == 9 || id == 10) return NumberLook::percentage;
  if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58)) {
    return NumberLook::date;
  }
  return NumberLook::plain;
}

// A format code's look, from what is left once quoted texts, escaped and
// padding characters and [colour, condition, currency] parts are taken out.
NumberLook lookOfFormatCode(const QString& code) {
  // A date letter decides at once, while a percent sign waits for the end, so a code with both is
  // a date. For example, 0.0" days" is plain because its letters are quoted, [Red]0% is a
  // percentage, and [h]:mm is a date through its "mm". An unclosed quote or bracket ends the scan
  // with what was found so far.
  bool percent = false;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar ch = code.at(i);
    if (ch == u'"') {
      i = code.indexOf(u'"', i + 1);
      if (i < 0) break;
    } else if (ch == u'[') {
      i = code.indexOf(u']', i + 1);
      if (i < 0) break;
    } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
      ++i;
    } else if (QStringLiteral("dmyhsDMYHS").contains(ch)) {
      return NumberLook::date;
    } else if (ch == u'%') {
      percent = true;
    }
  }
  return percent ? NumberLook::percentage : NumberLook::plain;
}

// The look of each cell style (the "s" of a cell), in style order.
std::vector<NumberLook> cellStyleLooks(Package& package) {
  std::unique_ptr<PartReader> part = package.open(QStringLiteral("xl/styles.xml"));
  if (!part) return {};
  std::map<int, NumberLook> customFormats;
  std::vector<NumberLook> looks;
  // "xf" elements also occur in cellStyleXfs, but a cell's style number counts only those in
  // cellXfs; taking both would shift every index.
  bool inCellStyles = false;
  QXmlStreamReader xml(part.get());
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") inCellStyles = false;
    if (token != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes attributes = xml.attributes();
    if (xml.name() == u"numFmt") {
      customFormats[attributes.value(QLatin1String("numFmtId")).toInt()] =
          lookOfFormatCode(attributes.value(QLatin1String("formatCode")).toString());
    } else if (xml.name() == u"cellXfs") {
      inCellStyles = true;
    } else if (xml.name() == u"xf" && inCellStyles) {
      const int id = attributes.value(QLatin1String("numFmtId")).toInt();
      // The workbook's own formats go first, and only an id it doesn't define is looked up as
      // built-in. This relies on the number formats standing before cellXfs in the part.
      const auto custom = customFormats.find(id);
      looks.push_back(custom != customFormats.end() ? custom->second : lookOfBuiltInFormat(id));
      if (static_cast<std::int64_t>(looks.size()) > Limits::kMaxCells) GridBudget::refuseCells();
    }
  }
  failOnXmlError(xml, *part);
  return looks;
}

// A stored date or time ("45662.4375") as a person reads it: "2025-01-05 10:30".
QString dateText(const QString& stored, bool date1904) {
  bool ok = false;
  const double serial = stored.toDouble(&ok);
  // Text that is no usable serial is handed back unchanged, so the cell keeps what the file
  // stored.
  if (!ok || !std::isfinite(serial) || serial < 0 || serial >= 2'958'466) return stored;  // beyond 9999-12-31
  double days = std::floor(serial);
  auto seconds = static_cast<std::int64_t>(std::llround((serial - days) * 86400));
  // Rounding can reach a full day: 45662.999999 gives 86400 seconds. It is carried to 2025-01-06,
  // as QTime would wrap to 00:00 and leave the date a day behind.
  if (seconds >= 86400) {
    days += 1;
    seconds -= 86400;
  }
  const auto day = static_cast<qint64>(days);
  QString shown;
  if (date1904) {
    shown = QDate(1904, 1, 1).addDays(day).toString(Qt::ISODate);
  } else if (day == 60) {
    shown = QStringLiteral("1900-02-29");  // the day spreadsheets count that never was
  } else if (day > 0) {
    // Serials above 60 include the false leap day, so their base is one day earlier: 59 gives
    // 1900-02-28 and 61 gives 1900-03-01.
    shown = (day > 60 ? QDate(1899, 12, 30) : QDate(1899, 12, 31)).addDays(day).toString(Qt::ISODate);
  }
  // A whole day is shown without a clock. Day 0 outside the 1904 system has no date, so 0.5 gives
  // "12:00" and 0 gives "00:00".
  if (seconds == 0 && !shown.isEmpty()) return shown;
  const QTime time = QTime(0, 0).addSecs(static_cast<int>(seconds));
  const QString clock = time.toString(seconds % 60 == 0 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
  return shown.isEmpty() ? clock : shown + u' ' + clock;
}

// Reads the letters as base 26 with A as 1, then shifts to count from 0: AB is 1 × 26 + 2 = 28, so
// 27. No leading capital letter gives -1 with `letters` at 0. Past the last column the result is
// none, and `letters` is left unwritten.
std::optional<std::int64_t> columnLetters(QStringView reference, qsizetype* letters) {
  std::int64_t column = 0;
  qsizetype at = 0;
  for (; at < reference.size(); ++at) {
    const QChar ch = reference[at];
    if (ch < u'A' || ch > u'Z') break;
    column = column * 26 + (ch.unicode() - u'A' + 1);
    // Tested at each letter, so a long run of letters ends here instead of overflowing.
    if (column > Limits::kMaxColumns) return std::nullopt;
  }
  *letters = at;
  return column - 1;
}

// Column of a reference such as AB12, from 0; refused beyond the last column.
// A reference without column letters counts as none: the cell follows the one before.
std::int64_t columnOf(QStringView reference, std::int64_t previousColumn) {
  qsizetype letters = 0;
  const std::optional<std::int64_t> column = columnLetters(reference, &letters);
  if (!column) {
    // Only the first 32 characters are quoted, which keeps the message short whatever the file
    // holds.
    throw XlsxFormatError("Cell reference \"" + reference.left(32).toString().toStdString() +
                          "\" is beyond the last column XFD");
  }
  return letters == 0 ? previousColumn + 1 : *column;
}

QStringView sharedStringAt(const std::vector<QStringView>& strings, const QString& index) {
  bool whole = false;
  const qlonglong at = index.toLongLong(&whole);
  // An index that is missing, no whole number or out of range gives an empty view, so the cell
  // reads as blank and the import goes on.
  if (!whole || at < 0 || at >= static_cast<qlonglong>(strings.size())) return {};
  return strings[static_cast<std::size_t>(at)];
}

// What reading a cell needs from the other parts. The strings and the cell values are views into
// `store`, so they are valid only as long as it is.
struct SheetContext {
  std::vector<QStringView> strings;
  std::vector<NumberLook> looks;
  bool date1904 = false;
  SheetText* store = nullptr;
};

struct Cell {
  std::int64_t column;
  QStringView value;
  SheetCellKind kind = SheetCellKind::text;
};

// What a cell's "t" says it holds; any other value is a number.
enum class CellType : std::uint8_t { number, sharedString, inlineString, formulaText, boolean, error, date };

CellType cellTypeOf(QStringView type) {
  if (type == u"s") return CellType::sharedString;
  if (type == u"inlineStr") return CellType::inlineString;
  if (type == u"str") return CellType::formulaText;
  if (type == u"b") return CellType::boolean;
  if (type == u"e") return CellType::error;
  if (type == u"d") return CellType::date;
  return CellType::number;
}

struct CellHead {
  std::int64_t column;
  CellType type;
  NumberLook look;
};

// Taken from the attributes before the reader moves on: while a copy of them
// is kept, the reader copies its buffers at every step instead of reusing them.
CellHead cellHead(const QXmlStreamReader& xml, std::int64_t previousColumn, const SheetContext& sheet) {
  const QXmlStreamAttributes attributes = xml.attributes();
  const std::int64_t column = attributes.hasAttribute(QLatin1String("r"))
                                  ? columnOf(attributes.value(QLatin1String("r")), previousColumn)
                                  : previousColumn + 1;
  // Catches a cell without a usable reference that follows one in the last column; columnOf has
  // already refused references beyond it.
  if (column >= Limits::kMaxColumns) throw XlsxFormatError("A row goes beyond the last column XFD");
  bool styled = false;
  const qsizetype style = attributes.value(QLatin1String("s")).toLongLong(&styled);
  // A missing, negative or unknown style number leaves the value a plain number.
  const NumberLook look = styled && style >= 0 && style < static_cast<qsizetype>(sheet.looks.size())
                              ? sheet.looks[static_cast<std::size_t>(style)]
                              : NumberLook::plain;
  return {column, cellTypeOf(attributes.value(QLatin1String("t"))), look};
}

// Collects the cell's value, formula and inline text up to its end tag, and only then decides the
// kind, since a kind may depend on more than one of them. The reader is left on the cell's end
// tag, as readRow's depth count needs.
Cell readCell(QXmlStreamReader& xml, std::int64_t previousColumn, const SheetContext& sheet) {
  const auto [column, type, look] = cellHead(xml, previousColumn, sheet);
  std::optional<QString> stored;
  QString inlineText;
  bool formula = false;
  int depth = 1;
  while (depth > 0 && !xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      // Only direct children of the cell count, and of several "v" only the first; other elements
      // are passed over by depth.
      if (depth == 1 && xml.name() == u"v" && !stored) {
        stored = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
      } else if (depth == 1 && xml.name() == u"f") {
        formula = true;
        xml.skipCurrentElement();
      } else if (depth == 1 && xml.name() == u"is") {
        inlineText = joinedTexts(xml);
      } else {
        ++depth;
      }
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
    }
  }
  SheetText& store = *sheet.store;
  // Inline and shared strings return as text before the style is considered, so text in a
  // date-formatted cell stays as written.
  if (type == CellType::inlineString) return {column, store.copy(QStringView(inlineText).trimmed())};
  if (type == CellType::sharedString) return {column, sharedStringAt(sheet.strings, stored.value_or(QString()))};
  // A formula saved without a result is marked, so it can be told from a blank cell. An empty
  // value of type "str" is a real result, the empty text, and stays text.
  if (formula && (!stored || (stored->isEmpty() && type != CellType::formulaText))) {
    return {column, QStringView(), SheetCellKind::formulaWithoutValue};
  }
  const QString value = stored.value_or(QString());
  if (type == CellType::formulaText || value.isEmpty()) return {column, store.copy(value)};
  if (type == CellType::boolean) return {column, store.copy(value), SheetCellKind::boolean};
  if (type == CellType::error) return {column, store.copy(value), SheetCellKind::error};
  if (type == CellType::date) return {column, store.copy(value), SheetCellKind::date};
  if (look == NumberLook::date) return {column, store.copy(dateText(value, sheet.date1904)), SheetCellKind::date};
  // The stored fraction is kept: a cell showing 15% gives "0.15", and the kind tells that it was a
  // percentage.
  if (look == NumberLook::percentage) return {column, store.copy(value), SheetCellKind::percentage};
  return {column, store.copy(value), SheetCellKind::number};
}

// `expectedWidth`: the row before's, so a row of a sheet's usual width grows its cells once.
SheetGridRow readRow(QXmlStreamReader& xml, int number, std::size_t expectedWidth, const SheetContext& sheet,
                     GridBudget& budget) {
  SheetGridRow row{.number = number};
  row.cells.reserve(expectedWidth);
  row.kinds.reserve(expectedWidth);
  bool allText = true;
  std::int64_t previous = -1;
  int depth = 1;
  while (depth > 0 && !xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (xml.name() == u"c" && depth == 1) {
        Cell cell = readCell(xml, previous, sheet);
        previous = cell.column;
        const auto at = static_cast<std::size_t>(cell.column);
        if (row.cells.size() <= at) {
          // The grid holds the gaps between cells too, so they are counted: a row with only A and
          // D adds 1 and then 3, 4 in all.
          budget.addCells(static_cast<std::int64_t>(at + 1 - row.cells.size()));
          row.cells.resize(at + 1);
          row.kinds.resize(at + 1);
        }
        budget.addText(cell.value.size());
        row.cells[at] = cell.value;
        row.kinds[at] = cell.kind;
        allText = allText && cell.kind == SheetCellKind::text;
      } else {
        ++depth;
      }
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
    }
  }
  // A row without cells still takes a place in the grid, so it costs one cell.
  if (row.cells.empty()) budget.addCells(1);
  // A row of text alone keeps no kinds, which saves memory on plain sheets. Code that writes into
  // kinds must first check its size, as fillMergedRanges does.
  if (allText) row.kinds.clear();
  return row;
}

struct MergedRange {
  std::int64_t firstColumn, lastColumn;
  int firstRow, lastRow;
};

// "C2:C5"; none for a reference that names no range of this sheet.
std::optional<MergedRange> mergedRangeOf(QStringView reference) {
  const qsizetype colon = reference.indexOf(u':');
  if (colon < 0) return std::nullopt;
  const auto corner = [](QStringView part) -> std::optional<std::pair<std::int64_t, int>> {
    qsizetype letters = 0;
    const std::optional<std::int64_t> column = columnLetters(part, &letters);
    bool ok = false;
    const int row = part.mid(letters).toInt(&ok);
    // Refuses whole columns such as "A:A", which have no row number, and whole rows such as "2:5",
    // whose column comes back as -1.
    if (!column || *column < 0 || !ok || row < 1) return std::nullopt;
    return std::pair{*column, row};
  };
  const auto first = corner(reference.left(colon));
  const auto last = corner(reference.mid(colon + 1));
  if (!first || !last) return std::nullopt;
  // The corners are sorted, so "C5:C2" gives the same range as "C2:C5": column 2, rows 2 to 5.
  return MergedRange{std::min(first->first, last->first), std::max(first->first, last->first),
                     std::min(first->second, last->second), std::max(first->second, last->second)};
}

// A merged range shows its first cell's value over the whole range: each row
// of the range the sheet has gets it, within the sheet's used columns.
void fillMergedRanges(std::vector<SheetGridRow>& rows, const std::vector<MergedRange>& ranges) {
  std::size_t width = 0;
  for (const SheetGridRow& row : rows) width = std::max(width, row.cells.size());
  // A count apart from the one kept while reading: it limits the cells visited, so many large or
  // overlapping ranges can't make the fill run without end.
  GridBudget visits;
  const auto byNumber = [](const SheetGridRow& row, int number) { return row.number < number; };
  for (const MergedRange& range : ranges) {
    if (static_cast<std::size_t>(range.firstColumn) >= width) continue;
    const auto first = static_cast<std::size_t>(range.firstColumn);
    const std::size_t last = std::min(width - 1, static_cast<std::size_t>(range.lastColumn));
    // The binary search needs rows in ascending order of number, which XlsxSheetReader::read
    // ensures. Rows may be absent from the sheet, so the one found must also carry the right
    // number.
    const auto source = std::lower_bound(rows.begin(), rows.end(), range.firstRow, byNumber);
    if (source == rows.end() || source->number != range.firstRow || source->cells.size() <= first ||
        source->cells[first].isEmpty()) {
      continue;
    }
    // Taken by value, because the loop begins with the source row itself and a resize there may
    // move its cells.
    const QStringView value = source->cells[first];
    const SheetCellKind kind = source->kindAt(first);
    for (auto row = source; row != rows.end() && row->number <= range.lastRow; ++row) {
      visits.addCells(static_cast<std::int64_t>(last - first + 1));
      if (row->cells.size() <= last) row->cells.resize(last + 1);
      // Kinds are made only when there is something other than text to note; a text value leaves a
      // row without kinds as it is.
      if (kind != SheetCellKind::text && row->kinds.size() < row->cells.size()) row->kinds.resize(row->cells.size());
      for (std::size_t column = first; column <= last; ++column) {
        // A cell with a value of its own keeps it, whether from the file or from an earlier range.
        if (!row->cells[column].isEmpty()) continue;
        row->cells[column] = value;
        // Done for text as well: a blank cell may carry another kind, such as a formula without a
        // value, that no longer fits.
        if (column < row->kinds.size()) row->kinds[column] = kind;
      }
    }
  }
}

}  // namespace

SheetGrid XlsxSheetReader::read(const QByteArray& bytes) {
  Package package(bytes);
  GridBudget budget;
  SheetGrid grid;
  SheetContext sheet;
  sheet.store = &grid.text;
  // Each helper closes its part before it returns, so the next can be opened from the same zip.
  sheet.strings = sharedStrings(package, budget, grid.text);
  sheet.looks = cellStyleLooks(package);
  const Workbook book = readWorkbook(package);
  sheet.date1904 = book.date1904;
  std::unique_ptr<PartReader> part = package.open(book.sheetPath);
  if (!part) throw XlsxFormatError("No worksheet found in file");

  std::vector<MergedRange> merged;
  int previousRow = 0;
  QXmlStreamReader xml(part.get());
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == u"row") {
      // The row's own number; one that is missing or out of order follows the row before.
      bool numbered = false;
      const int own = xml.attributes().value(QLatin1String("r")).toInt(&numbered);
      // Numbers therefore always rise: rows marked 1, 5, none and 3 become 1, 5, 6 and 7. The
      // search in fillMergedRanges depends on it.
      const int number = numbered && own > previousRow ? own : previousRow + 1;
      previousRow = number;
      const std::size_t expectedWidth = grid.rows.empty() ? 0 : grid.rows.back().cells.size();
      if (static_cast<std::int64_t>(grid.rows.size()) >= SheetLimits::kMaxRows) throw SheetTooLarge::rows();
      grid.rows.push_back(readRow(xml, number, expectedWidth, sheet, budget));
    } else if (xml.name() == u"mergeCell") {
      if (auto range = mergedRangeOf(xml.attributes().value(QLatin1String("ref")))) merged.push_back(*range);
      // Ranges are kept in memory until the sheet ends, so their number is limited as well.
      if (static_cast<std::int64_t>(merged.size()) > kMaxCells) GridBudget::refuseCells();
    }
  }
  // A sheet that broke off or fails its checksum is refused here, before any of its rows reach the
  // caller.
  failOnXmlError(xml, *part);
  // Merged ranges stand after the rows in the sheet, so they can be filled only once the whole
  // part is read.
  fillMergedRanges(grid.rows, merged);
  return grid;
}

}  // namespace morvado
