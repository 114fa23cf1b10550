#include "features/inventory/data/csv_text.h"

#include "core/utils/double_text.h"
#include "core/utils/spreadsheet_formula.h"

#include <QStringDecoder>

namespace morvado {

namespace {

constexpr QChar kQuote = u'"';
constexpr QChar kFormulaGuard = u'\'';

// Whether the text at `from`, after any run of "'", starts as a formula would.
bool startsLikeFormula(QStringView text, qsizetype from) {
  while (from < text.size() && text.at(from) == kFormulaGuard) ++from;
  if (text.size() <= from) return false;
  return opensLikeFormula(text.at(from));
}

QString quoted(const QString& text) {
  const bool needsQuotes = text.contains(u',') || text.contains(kQuote) || text.contains(u'\r') ||
                           text.contains(u'\n');
  if (!needsQuotes) return text;
  QString escaped = text;
  escaped.replace(QString(kQuote), QStringLiteral("\"\""));
  return kQuote + escaped + kQuote;
}

// What a CSV file's bytes are read as.
enum class CsvEncoding { utf8, windows1252, latin1 };

// The bytes of the first line that holds more than blanks (CR, LF and CR LF end lines).
QByteArrayView firstLineWithText(QByteArrayView bytes) {
  for (qsizetype from = 0; from < bytes.size();) {
    qsizetype end = from;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
    const QByteArrayView line = bytes.sliced(from, end - from);
    if (!line.trimmed().isEmpty()) return line;
    from = end + 1;
  }
  return {};
}

// Characters the text holds once decoded: UTF-8 counts the bytes that begin one.
qsizetype characterCount(QByteArrayView bytes, CsvEncoding encoding) {
  if (encoding != CsvEncoding::utf8) return bytes.size();
  qsizetype count = 0;
  for (const char byte : bytes) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

void dropBlankEnds(std::vector<SheetGridRow>& rows) {
  while (!rows.empty() && rows.back().isBlank()) rows.pop_back();
  std::size_t leading = 0;
  while (leading < rows.size() && rows[leading].isBlank()) ++leading;
  rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(leading));
}

// The records of a CSV file's bytes, cell by cell into the grid's store. The
// characters that shape the file (separators, quotes, line ends) are ASCII in
// both encodings, so the bytes are split before anything is decoded.
class CsvReader {
 public:
  CsvReader(QByteArrayView bytes, CsvEncoding encoding, char separator, SheetGrid& grid)
      : bytes_(bytes), encoding_(encoding), separator_(separator), grid_(grid),
        decoder_(encoding == CsvEncoding::utf8 ? QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless)
                 : encoding == CsvEncoding::windows1252 ? QStringDecoder("windows-1252", QStringDecoder::Flag::Stateless)
                                                        : QStringDecoder(QStringDecoder::Latin1)) {}

  void read() {
    row_ = SheetGridRow{.number = line_};
    for (at_ = 0; at_ < bytes_.size();) {
      if (!inQuotes_ && pending_.isEmpty() && !pendingSpan_ && takeBareCell()) continue;
      const char ch = bytes_[at_];
      if (inQuotes_) {
        takeQuoted(ch);
      } else if (ch == '"' && pendingIsBlank()) {
        // Only a quote that opens a cell starts quoting; one inside a bare cell is text.
        pending_.clear();
        pendingSpan_ = false;
        inQuotes_ = true;
        ++at_;
      } else if (ch == separator_) {
        endCell();
        ++at_;
      } else if (ch == '\n' || ch == '\r') {
        endLine(ch);
      } else {
        pending_ += ch;
        ++at_;
      }
    }
    // A line break that ends the file ends its last record: no empty one follows to count against the limits.
    if (!row_.cells.empty() || !pending_.isEmpty() || pendingSpan_ || inQuotes_) {
      endCell();
      endRow();
    }
    dropBlankEnds(grid_.rows);
  }

 private:
  // A cell that opens with no quote is its bytes up to the separator or the line's end.
  bool takeBareCell() {
    qsizetype end = at_;
    while (end < bytes_.size() && isBlank(bytes_[end])) ++end;
    if (end < bytes_.size() && bytes_[end] == '"') return false;
    while (end < bytes_.size() && bytes_[end] != separator_ && bytes_[end] != '\n' && bytes_[end] != '\r') ++end;
    pushCell(bytes_.sliced(at_, end - at_));
    if (end == bytes_.size()) {
      at_ = end;
      cellTaken_ = true;
      return true;
    }
    if (bytes_[end] == separator_) {
      at_ = end + 1;
    } else {
      at_ = end;
      cellTaken_ = true;
      endLine(bytes_[end]);
    }
    return true;
  }

  void takeQuoted(char ch) {
    if (ch == '\n' || ch == '\r') {
      // CR LF and CR end a line inside quotes too; the cell keeps one LF.
      ++line_;
      pending_ += '\n';
      at_ += ch == '\r' && at_ + 1 < bytes_.size() && bytes_[at_ + 1] == '\n' ? 2 : 1;
    } else if (ch != '"') {
      pending_ += ch;
      ++at_;
    } else if (at_ + 1 < bytes_.size() && bytes_[at_ + 1] == '"') {
      pending_ += '"';
      at_ += 2;
    } else {
      inQuotes_ = false;
      pendingSpan_ = true;
      ++at_;
    }
  }

  void endLine(char ch) {
    if (!cellTaken_) endCell();
    cellTaken_ = false;
    const std::size_t width = row_.cells.size();
    endRow();
    row_ = SheetGridRow{.number = ++line_};
    row_.cells.reserve(width);
    at_ += ch == '\r' && at_ + 1 < bytes_.size() && bytes_[at_ + 1] == '\n' ? 2 : 1;
  }

  void endCell() {
    if (cellTaken_) {
      cellTaken_ = false;
      return;
    }
    pushCell(pending_);
    pending_.clear();
    pendingSpan_ = false;
  }

  void endRow() {
    if (static_cast<std::int64_t>(grid_.rows.size()) >= SheetLimits::kMaxRows) throw SheetTooLarge::rows();
    grid_.rows.push_back(std::move(row_));
  }

  void pushCell(QByteArrayView cell) {
    if (++cells_ > SheetLimits::kMaxCells) throw SheetTooLarge::cells();
    row_.cells.push_back(decoded(cell).trimmed());
  }

  QStringView decoded(QByteArrayView cell) {
    if (cell.isEmpty()) return {};
    char16_t* into = grid_.text.room(decoder_.requiredSpace(cell.size()));
    bool ascii = true;
    for (qsizetype i = 0; i < cell.size() && ascii; ++i) ascii = static_cast<unsigned char>(cell[i]) < 0x80;
    if (ascii) {
      for (qsizetype i = 0; i < cell.size(); ++i) into[i] = static_cast<char16_t>(cell[i]);
      return grid_.text.keep(cell.size());
    }
    const QChar* end = decoder_.appendToBuffer(reinterpret_cast<QChar*>(into), cell);
    return grid_.text.keep(end - reinterpret_cast<const QChar*>(into));
  }

  static bool isBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\f' || ch == '\v'; }
  bool pendingIsBlank() const { return !pendingSpan_ && pending_.trimmed().isEmpty(); }

  QByteArrayView bytes_;
  CsvEncoding encoding_;
  char separator_;
  SheetGrid& grid_;
  QStringDecoder decoder_;
  qsizetype at_ = 0;
  int line_ = 1;
  std::int64_t cells_ = 0;
  SheetGridRow row_;
  // The cell being gathered byte by byte (quoted, or text after a closing quote).
  QByteArray pending_;
  bool pendingSpan_ = false;  // a quoted part has closed: what follows is text of the same cell
  bool inQuotes_ = false;
  bool cellTaken_ = false;    // the bare cell before a line's end is in the row already
};

SheetGrid readCsv(QByteArrayView bytes, CsvEncoding encoding) {
  if (encoding == CsvEncoding::utf8 && bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
  if (characterCount(bytes, encoding) > SheetLimits::kMaxTextCharacters) throw SheetTooLarge::characters();
  SheetGrid grid;
  const QByteArrayView firstLine = firstLineWithText(bytes);
  const char separator = firstLine.count(';') > firstLine.count(',') ? ';' : ',';
  grid.decimalComma = separator == ';';
  if (firstLine.isEmpty()) return grid;
  CsvReader(bytes, encoding, separator, grid).read();
  return grid;
}

}  // namespace

QString CsvText::cellText(const SheetCell& cell) {
  if (const auto* text = std::get_if<QString>(&cell)) {
    return startsLikeFormula(*text, 0) ? kFormulaGuard + *text : *text;
  }
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) return QString::number(*whole);
  return doubleToText(std::get<double>(cell));
}

QStringView CsvText::unguarded(QStringView cell) {
  if (cell.startsWith(kFormulaGuard) && startsLikeFormula(cell, 1)) return cell.mid(1);
  return cell;
}

QString CsvText::write(const std::vector<SheetRow>& rows) {
  QString out;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (r > 0) out += QStringLiteral("\r\n");
    const SheetRow& row = rows[r];
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out += u',';
      out += quoted(cellText(row[c]));
    }
  }
  return out;
}

SheetGrid CsvText::readBytes(const QByteArray& bytes) {
  if (QUtf8StringView(bytes).isValidUtf8()) {
    SheetGrid grid = readCsv(bytes, CsvEncoding::utf8);
    grid.encoding = QStringLiteral("UTF-8");
    return grid;
  }
  const bool windows = QStringDecoder("windows-1252").isValid();
  SheetGrid grid = readCsv(bytes, windows ? CsvEncoding::windows1252 : CsvEncoding::latin1);
  grid.encoding = QStringLiteral("Windows-1252");
  return grid;
}

SheetGrid CsvText::read(const QString& text) { return readCsv(text.toUtf8(), CsvEncoding::utf8); }

}  // namespace morvado
