#include "features/inventory/data/xlsx_sheet_writer.h"

#include "core/utils/double_text.h"
#include "core/utils/xlsx_text.h"
#include "core/utils/zip_writer.h"
#include "features/inventory/data/item_cell_parsers.h"

#include <QDateTime>
#include <QXmlStreamWriter>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace morvado {

namespace {

// Excel's default column and its padding, in characters; 255 is its widest column.
constexpr double kDefaultWidth = 8.43;
constexpr double kPadding = 2.0;
constexpr double kMaxWidth = 255.0;
constexpr int kHeaderStyle = 1;

const QString kMain = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString kRelations = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString kDocumentRelations =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

const char kContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(</Types>)";

const char kPackageRelations[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="xl/workbook.xml"/></Relationships>)";

const char kWorkbookRelations[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" )"
    R"(Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" )"
    R"(Target="styles.xml"/></Relationships>)";

// Style 0 is the default; style 1 the header: bold on #E8EAF6.
const char kStyles[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font>)"
    R"(<font><b/><sz val="11"/><name val="Calibri"/></font></fonts>)"
    R"(<fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>)"
    R"(<fill><patternFill patternType="solid"><fgColor rgb="FFE8EAF6"/><bgColor indexed="64"/></patternFill></fill>)"
    R"(</fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="0" fontId="1" fillId="2" borderId="0" xfId="0" applyFont="1" applyFill="1"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>)";

// The length of the cell's text as a person sees it, for the column's width.
qsizetype shownLength(const SheetCell& cell) {
  if (const auto* text = std::get_if<QString>(&cell)) return text->size();
  char digits[kDoubleTextCapacity];
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) {
    return std::to_chars(digits, std::end(digits), *whole).ptr - digits;
  }
  return writeDoubleText(std::get<double>(cell), digits) - digits;
}

QByteArray workbookXml(const QString& sheetName) {
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.writeStartDocument(QStringLiteral("1.0"), true);
  xml.writeDefaultNamespace(kMain);
  xml.writeNamespace(kDocumentRelations, QStringLiteral("r"));
  xml.writeStartElement(kMain, QStringLiteral("workbook"));
  xml.writeStartElement(kMain, QStringLiteral("sheets"));
  xml.writeStartElement(kMain, QStringLiteral("sheet"));
  xml.writeAttribute(QStringLiteral("name"), withoutXmlControlCharacters(sheetName));
  xml.writeAttribute(QStringLiteral("sheetId"), QStringLiteral("1"));
  xml.writeAttribute(kDocumentRelations, QStringLiteral("id"), QStringLiteral("rId1"));
  xml.writeEndDocument();
  return bytes;
}

// "&", "<" and ">" escaped, and a carriage return as a reference, which a
// reader would otherwise turn into a line feed.
void appendEscaped(QByteArray& out, char ch) {
  if (ch == '&') {
    out += "&amp;";
  } else if (ch == '<') {
    out += "&lt;";
  } else if (ch == '>') {
    out += "&gt;";
  } else if (ch == '\r') {
    out += "&#13;";
  } else {
    out += ch;
  }
}

// Text for an XML element's content, as UTF-8. An ASCII text, as most are, goes
// straight from its characters: no filtered and no UTF-8 copy of each of millions of cells.
void appendEscaped(QByteArray& out, const QString& text) {
  if (std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() < 0x80; })) {
    for (const QChar ch : text) {
      if (isXmlTextCharacter(ch)) appendEscaped(out, static_cast<char>(ch.unicode()));
    }
    return;
  }
  for (const char ch : withoutXmlControlCharacters(text).toUtf8()) appendEscaped(out, ch);
}

// Written by hand rather than through QXmlStreamWriter, and with no string
// made per cell: an export of 200,000 items is some 3.6 million cells.
QByteArray sheetXml(const std::vector<SheetRow>& rows) {
  const std::size_t headerCells = rows.empty() ? 0 : rows.front().size();
  std::vector<qsizetype> longest(headerCells, 0);
  std::size_t widest = 0;
  for (const SheetRow& row : rows) {
    widest = std::max(widest, row.size());
    for (std::size_t c = 0; c < std::min(row.size(), headerCells); ++c) {
      longest[c] = std::max(longest[c], shownLength(row[c]));
    }
  }
  std::vector<QByteArray> letters;
  letters.reserve(widest);
  for (std::size_t c = 0; c < widest; ++c) letters.push_back(xlsxColumnLetters(static_cast<int>(c)).toLatin1());

  QByteArray xml;
  xml.reserve(static_cast<qsizetype>(rows.size() * headerCells * 24 + 1024));
  xml += R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
  xml += R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
  if (headerCells > 0) {
    xml += "<cols>";
    for (std::size_t c = 0; c < headerCells; ++c) {
      const QByteArray column = QByteArray::number(static_cast<qulonglong>(c + 1));
      xml += R"(<col min=")" + column + R"(" max=")" + column + R"(" width=")" +
             doubleToText(XlsxSheetWriter::widthForLongest(longest[c])).toLatin1() + R"(" customWidth="1"/>)";
    }
    xml += "</cols>";
  }
  xml += "<sheetData>";
  char number[kDoubleTextCapacity];
  char rowNumber[24];
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const qsizetype rowDigits = std::to_chars(rowNumber, std::end(rowNumber), r + 1).ptr - rowNumber;
    xml += R"(<row r=")";
    xml.append(rowNumber, rowDigits);
    xml += R"(">)";
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const SheetCell& cell = rows[r][c];
      const auto* text = std::get_if<QString>(&cell);
      const double value = text ? 0.0
                           : std::holds_alternative<std::int64_t>(cell)
                               ? static_cast<double>(std::get<std::int64_t>(cell))
                               : std::get<double>(cell);
      // An empty text is no cell at all; so is a number a sheet cannot hold.
      if (text ? text->isEmpty() : !std::isfinite(value)) continue;
      xml += R"(<c r=")";
      xml += letters[c];
      xml.append(rowNumber, rowDigits);
      xml += '"';
      if (r == 0) xml += R"( s=")" + QByteArray::number(kHeaderStyle) + '"';
      if (text) {
        xml += R"( t="inlineStr"><is><t xml:space="preserve">)";
        appendEscaped(xml, *text);
        xml += "</t></is></c>";
      } else {
        xml += "><v>";
        xml.append(number, writeShortNumberText(value, number) - number);
        xml += "</v></c>";
      }
    }
    xml += "</row>";
  }
  xml += "</sheetData></worksheet>";
  return xml;
}

}  // namespace

double XlsxSheetWriter::widthForLongest(qsizetype characters) {
  if (characters == 0) return kDefaultWidth;
  return std::min(kMaxWidth, static_cast<double>(characters) + kPadding);
}

QByteArray XlsxSheetWriter::write(const std::vector<SheetRow>& rows, const QString& sheetName) {
  // A fixed time keeps the same rows the same bytes.
  const QDateTime stamp(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
  return encodeZip({{QByteArray(kContentTypes), QStringLiteral("[Content_Types].xml")},
                    {QByteArray(kPackageRelations), QStringLiteral("_rels/.rels")},
                    {workbookXml(sheetName), QStringLiteral("xl/workbook.xml")},
                    {QByteArray(kWorkbookRelations), QStringLiteral("xl/_rels/workbook.xml.rels")},
                    {QByteArray(kStyles), QStringLiteral("xl/styles.xml")},
                    {sheetXml(rows), QStringLiteral("xl/worksheets/sheet1.xml")}},
                   stamp);
}

}  // namespace morvado
