#include "features/inventory/data/csv_text.h"

#include "core/utils/double_text.h"

#include <QStringDecoder>

namespace morvado {

namespace {

constexpr QChar kQuote = u'"';
constexpr QChar kFormulaGuard = u'\'';

// Whether the text at `from`, after any run of "'", starts as a formula would.
bool startsLikeFormula(const QString& text, qsizetype from) {
  while (from < text.size() && text.at(from) == kFormulaGuard) ++from;
  if (text.size() <= from) return false;
  const QChar first = text.at(from);
  return first == u'=' || first == u'+' || first == u'-' || first == u'@';
}

QString quoted(const QString& text) {
  const bool needsQuotes = text.contains(u',') || text.contains(kQuote) || text.contains(u'\r') ||
                           text.contains(u'\n');
  if (!needsQuotes) return text;
  QString escaped = text;
  escaped.replace(QString(kQuote), QStringLiteral("\"\""));
  return kQuote + escaped + kQuote;
}

// Where a cell starting at from ends (its separator, its line's end or the
// text's end) when it is bare, its first non-blank character no quote; a bare
// cell is its text as it stands. -1 for a quoted cell.
qsizetype bareCellEnd(QStringView text, qsizetype from, QChar separator) {
  qsizetype at = from;
  while (at < text.size() && text[at] != separator && text[at] != u'\n' && text[at].isSpace()) ++at;
  if (at < text.size() && text[at] == kQuote) return -1;
  while (at < text.size() && text[at] != separator && text[at] != u'\n') ++at;
  return at;
}

// The first line that holds more than blanks.
QStringView firstLineWithText(QStringView text) {
  for (qsizetype from = 0; from < text.size();) {
    qsizetype end = text.indexOf(u'\n', from);
    if (end < 0) end = text.size();
    const QStringView line = text.mid(from, end - from);
    if (!line.trimmed().isEmpty()) return line;
    from = end + 1;
  }
  return {};
}

void dropBlankEnds(std::vector<SheetGridRow>& rows) {
  while (!rows.empty() && rows.back().isBlank()) rows.pop_back();
  std::size_t leading = 0;
  while (leading < rows.size() && rows[leading].isBlank()) ++leading;
  rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(leading));
}

}  // namespace

QString CsvText::cellText(const SheetCell& cell) {
  if (const auto* text = std::get_if<QString>(&cell)) {
    return startsLikeFormula(*text, 0) ? kFormulaGuard + *text : *text;
  }
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) return QString::number(*whole);
  return doubleToText(std::get<double>(cell));
}

QString CsvText::unguarded(const QString& cell) {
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
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) {
    SheetGrid grid = read(std::move(text));
    grid.encoding = QStringLiteral("UTF-8");
    return grid;
  }
  QStringDecoder windows("windows-1252", QStringDecoder::Flag::Stateless);
  SheetGrid grid = read(windows.isValid() ? windows.decode(bytes) : QString::fromLatin1(bytes));
  grid.encoding = QStringLiteral("Windows-1252");
  return grid;
}

SheetGrid CsvText::read(QString text) {
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');

  SheetGrid grid;
  const QStringView firstLine = firstLineWithText(text);
  const QChar separator = firstLine.count(u';') > firstLine.count(u',') ? u';' : u',';
  grid.decimalComma = separator == u';';
  if (firstLine.isEmpty()) return grid;

  int line = 1;
  SheetGridRow row{.number = line};
  QString cell;
  bool inQuotes = false;
  const auto endCell = [&] {
    row.cells.push_back(cell.trimmed());
    cell.clear();
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!inQuotes && cell.isEmpty()) {
      if (const qsizetype end = bareCellEnd(text, i, separator); end >= 0) {
        cell = text.mid(i, end - i);
        i = end;
        if (i == text.size()) break;
      }
    }
    const QChar ch = text.at(i);
    if (inQuotes) {
      if (ch == u'\n') ++line;
      if (ch != kQuote) {
        cell += ch;
      } else if (i + 1 < text.size() && text.at(i + 1) == kQuote) {
        cell += kQuote;
        ++i;
      } else {
        inQuotes = false;
      }
    } else if (ch == kQuote && cell.trimmed().isEmpty()) {
      // Only a quote that opens a cell starts quoting; one inside a bare cell is text.
      cell.clear();
      inQuotes = true;
    } else if (ch == separator) {
      endCell();
    } else if (ch == u'\n') {
      endCell();
      const std::size_t width = row.cells.size();
      grid.rows.push_back(std::move(row));
      row = SheetGridRow{.number = ++line};
      row.cells.reserve(width);
    } else {
      cell += ch;
    }
  }
  endCell();
  grid.rows.push_back(std::move(row));
  dropBlankEnds(grid.rows);
  return grid;
}

}  // namespace morvado
