#include "features/inventory/data/csv_text.h"

#include "core/utils/double_text.h"

namespace morvado {

namespace {

constexpr QChar kQuote = u'"';
constexpr QChar kFormulaGuard = u'\'';

bool startsLikeFormula(const QString& text, int from) {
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

QString unguarded(QString cell) {
  if (cell.startsWith(kFormulaGuard) && startsLikeFormula(cell, 1)) cell.remove(0, 1);
  return cell;
}

}  // namespace

QString CsvText::cellText(const SheetCell& cell) {
  if (const auto* text = std::get_if<QString>(&cell)) {
    return startsLikeFormula(*text, 0) ? kFormulaGuard + *text : *text;
  }
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) return QString::number(*whole);
  return doubleToText(std::get<double>(cell));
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

SheetGrid CsvText::readBytes(const QByteArray& bytes) { return read(QString::fromUtf8(bytes)); }

SheetGrid CsvText::read(QString text) {
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  text = text.trimmed();

  SheetGrid grid;
  const QString firstLine = text.left(text.indexOf(u'\n'));
  const QChar separator = firstLine.count(u';') > firstLine.count(u',') ? u';' : u',';
  grid.decimalComma = separator == u';';
  if (text.isEmpty()) return grid;

  std::vector<QString> row;
  QString cell;
  bool inQuotes = false;
  const auto endCell = [&] {
    row.push_back(unguarded(cell.trimmed()));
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
      grid.rows.push_back(std::move(row));
      row = {};
      row.reserve(grid.rows.back().size());
    } else {
      cell += ch;
    }
  }
  endCell();
  grid.rows.push_back(std::move(row));
  return grid;
}

}  // namespace morvado
