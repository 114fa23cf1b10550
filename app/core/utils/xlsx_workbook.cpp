/*
 * Builds an .xlsx file in memory as a zip of XML parts. A caller registers styles and adds sheets
 * on the workbook, then fills cells by zero-based row and column, passing the index addStyle()
 * returned. Cell content is stored as finished text, which fitColumns() measures and xml() writes
 * out. save() generates the parts afresh from the current state and hands them to encodeZip(). The
 * parts refer to each other by position: sheet numbers, relation ids and style indexes follow the
 * order of sheets_ and styles_, so entries must not be reordered once handed out.
 */
#include "core/utils/xlsx_workbook.h"

#include "core/utils/double_text.h"
#include "core/utils/xlsx_text.h"
#include "core/utils/zip_writer.h"

#include <QStringList>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <functional>

namespace morvado {

namespace {

// Excel's limit for a sheet name; addSheet() cuts longer ones.
constexpr int kMaxSheetName = 31;
// Room around the longest content, and Excel's widest column, in characters.
constexpr double kWidthPadding = 2.0;
constexpr double kMaxColumnWidth = 255.0;

// Namespace names are identifiers that readers compare literally; nothing is fetched from them.
const QString kSpreadsheet = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString kOfficeRelations = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// The entry point of the package: a reader finds the workbook through it, so Target must match the
// path save() gives that part.
const char kPackageRelations[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="xl/workbook.xml"/></Relationships>)";

// One XML part: the declaration, then `root` in the default namespace `space` (with `relations` as "r" when given),
// holding what `body` writes.
QByteArray xmlPart(const QString& space, const QString& root, const std::function<void(QXmlStreamWriter&)>& body,
                   bool relations = false) {
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.writeStartDocument(QStringLiteral("1.0"), true);
  // Declared before the start element, so the namespaces land on the root and hold for everything
  // inside it.
  xml.writeDefaultNamespace(space);
  if (relations) xml.writeNamespace(kOfficeRelations, QStringLiteral("r"));
  xml.writeStartElement(space, root);
  body(xml);
  // Closes whatever is still open, so a body may leave its last elements unclosed, as stylesXml()
  // and workbookXml() do.
  xml.writeEndDocument();
  return bytes;
}

// Whole numbers lose their decimal part: "12.0" becomes "12", while "12.5" stays.
QString numberText(double value) {
  QString text = doubleToText(value);
  if (text.endsWith(QStringLiteral(".0"))) text.chop(2);
  return text;
}

}  // namespace

// Empty text clears the cell, whatever it held, and its style goes too. The test comes before the
// filtering, so text made only of control characters still leaves a cell, with empty content.
void XlsxSheet::setText(int row, int column, const QString& text, int style) {
  if (text.isEmpty()) {
    rows_[row].erase(column);
    return;
  }
  rows_[row][column] = {true, withoutXmlControlCharacters(text), style};
}

// NaN and the infinities have no number form in a sheet, so they clear the cell instead of leaving
// an older value standing.
void XlsxSheet::setNumber(int row, int column, double value, int style) {
  if (!std::isfinite(value)) {
    rows_[row].erase(column);
    return;
  }
  rows_[row][column] = {false, numberText(value), style};
}

// Both bounds are inclusive. A column without cells in that range gets no entry and keeps the
// width it had. Later changes to cells do not update the widths, so call this after filling the
// sheet. Content of 10 characters gives 12; 300 characters are capped at 255.
void XlsxSheet::fitColumns(int first, int last) {
  std::map<int, qsizetype> longest;
  for (const auto& [row, cells] : rows_) {
    for (const auto& [column, cell] : cells) {
      if (column < first || column > last) continue;
      longest[column] = std::max(longest[column], cell.content.size());
    }
  }
  for (const auto& [column, length] : longest) {
    widths_[column] = std::min(kMaxColumnWidth, static_cast<double>(length) + kWidthPadding);
  }
}

QByteArray XlsxSheet::xml() const {
  return xmlPart(kSpreadsheet, QStringLiteral("worksheet"), [&](QXmlStreamWriter& xml) {
    // The format wants the columns before the sheet data, and no empty "cols" element.
    if (!widths_.empty()) {
      xml.writeStartElement(QStringLiteral("cols"));
      for (const auto& [column, width] : widths_) {
        xml.writeStartElement(QStringLiteral("col"));
        // Each entry covers a single column, so min and max are equal; the file counts from 1, the
        // maps from 0.
        xml.writeAttribute(QStringLiteral("min"), QString::number(column + 1));
        xml.writeAttribute(QStringLiteral("max"), QString::number(column + 1));
        xml.writeAttribute(QStringLiteral("width"), doubleToText(width));
        xml.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
        xml.writeEndElement();
      }
      xml.writeEndElement();
    }
    xml.writeStartElement(QStringLiteral("sheetData"));
    for (const auto& [row, cells] : rows_) {
      // Clearing a cell can leave its row behind with nothing in it.
      if (cells.empty()) continue;
      xml.writeStartElement(QStringLiteral("row"));
      xml.writeAttribute(QStringLiteral("r"), QString::number(row + 1));
      for (const auto& [column, cell] : cells) {
        xml.writeStartElement(QStringLiteral("c"));
        // The cell's full address: row 0, column 26 is "AA1".
        xml.writeAttribute(QStringLiteral("r"), xlsxColumnLetters(column) + QString::number(row + 1));
        // Without the attribute a cell uses style 0, the plain one.
        if (cell.style != 0) xml.writeAttribute(QStringLiteral("s"), QString::number(cell.style));
        if (cell.isText) {
          // The text sits in the cell itself, so the package needs no shared string table.
          xml.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
          xml.writeStartElement(QStringLiteral("is"));
          xml.writeStartElement(QStringLiteral("t"));
          // Keeps leading and trailing spaces, which a reader may otherwise drop.
          xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
          xml.writeCharacters(cell.content);
          xml.writeEndElement();
          xml.writeEndElement();
        } else {
          xml.writeTextElement(QStringLiteral("v"), cell.content);
        }
        xml.writeEndElement();
      }
      xml.writeEndElement();
    }
  });
}

// Style 0 is the plain style, which unstyled cells fall back on, so it must stay first.
XlsxWorkbook::XlsxWorkbook() : styles_{XlsxCellStyle{}} {}

// Returns the index to pass to setText() and setNumber(). An equal style is reused, so repeated
// calls do not grow the table; a default style gives 0.
int XlsxWorkbook::addStyle(const XlsxCellStyle& style) {
  for (std::size_t i = 0; i < styles_.size(); ++i) {
    if (styles_[i].bold == style.bold && styles_[i].fillRgb == style.fillRgb) return static_cast<int>(i);
  }
  styles_.push_back(style);
  return static_cast<int>(styles_.size() - 1);
}

// The sheet is allocated on its own, so the returned reference stays valid when further sheets are
// added. It ends with the workbook.
XlsxSheet& XlsxWorkbook::addSheet(const QString& name) {
  sheets_.push_back(std::make_unique<XlsxSheet>(name.left(kMaxSheetName)));
  return *sheets_.back();
}

QByteArray XlsxWorkbook::stylesXml() const {
  return xmlPart(kSpreadsheet, QStringLiteral("styleSheet"), [&](QXmlStreamWriter& xml) {
    // Font 0 plain, font 1 bold; fills 0 and 1 are the two Excel reserves, then one per style with a colour.
    xml.writeStartElement(QStringLiteral("fonts"));
    xml.writeAttribute(QStringLiteral("count"), QStringLiteral("2"));
    for (const bool bold : {false, true}) {
      xml.writeStartElement(QStringLiteral("font"));
      if (bold) xml.writeEmptyElement(QStringLiteral("b"));
      // In Qt's writer, attributes written after an empty element still belong to it, so each
      // writeAttribute() must directly follow its element.
      xml.writeEmptyElement(QStringLiteral("sz"));
      xml.writeAttribute(QStringLiteral("val"), QStringLiteral("11"));
      xml.writeEmptyElement(QStringLiteral("name"));
      xml.writeAttribute(QStringLiteral("val"), QStringLiteral("Calibri"));
      xml.writeEndElement();
    }
    xml.writeEndElement();

    // The fill index of each style, 0 meaning no fill. Styles plain, red, bold, blue give 0, 2, 0,
    // 3.
    std::vector<int> fillOf(styles_.size(), 0);
    QStringList fills;
    for (std::size_t i = 0; i < styles_.size(); ++i) {
      if (styles_[i].fillRgb.isEmpty()) continue;
      fills.push_back(styles_[i].fillRgb);
      // The size already includes this colour, so adding 1 skips the two reserved fills: the first
      // colour gets 1 + 1 = 2.
      fillOf[i] = static_cast<int>(fills.size()) + 1;
    }
    xml.writeStartElement(QStringLiteral("fills"));
    xml.writeAttribute(QStringLiteral("count"), QString::number(fills.size() + 2));
    for (const char* reserved : {"none", "gray125"}) {
      xml.writeStartElement(QStringLiteral("fill"));
      xml.writeEmptyElement(QStringLiteral("patternFill"));
      xml.writeAttribute(QStringLiteral("patternType"), QString::fromLatin1(reserved));
      xml.writeEndElement();
    }
    for (const QString& rgb : fills) {
      xml.writeStartElement(QStringLiteral("fill"));
      xml.writeStartElement(QStringLiteral("patternFill"));
      xml.writeAttribute(QStringLiteral("patternType"), QStringLiteral("solid"));
      xml.writeEmptyElement(QStringLiteral("fgColor"));
      // The format takes alpha first, so "ffcc00" is written as "FFFFCC00", fully opaque.
      xml.writeAttribute(QStringLiteral("rgb"), QStringLiteral("FF") + rgb.toUpper());
      xml.writeEmptyElement(QStringLiteral("bgColor"));
      xml.writeAttribute(QStringLiteral("indexed"), QStringLiteral("64"));
      xml.writeEndElement();
      xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("borders"));
    xml.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
    xml.writeStartElement(QStringLiteral("border"));
    for (const char* side : {"left", "right", "top", "bottom", "diagonal"}) {
      xml.writeEmptyElement(QString::fromLatin1(side));
    }
    xml.writeEndElement();
    xml.writeEndElement();

    // The base format that the xfId of 0 in each cell format below points to.
    xml.writeStartElement(QStringLiteral("cellStyleXfs"));
    xml.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
    xml.writeEmptyElement(QStringLiteral("xf"));
    for (const char* attribute : {"numFmtId", "fontId", "fillId", "borderId"}) {
      xml.writeAttribute(QString::fromLatin1(attribute), QStringLiteral("0"));
    }
    xml.writeEndElement();

    // A cell's "s" is a position in this list, so it is written in the order of styles_, one entry
    // for each style, with none skipped.
    xml.writeStartElement(QStringLiteral("cellXfs"));
    xml.writeAttribute(QStringLiteral("count"), QString::number(styles_.size()));
    for (std::size_t i = 0; i < styles_.size(); ++i) {
      xml.writeEmptyElement(QStringLiteral("xf"));
      xml.writeAttribute(QStringLiteral("numFmtId"), QStringLiteral("0"));
      xml.writeAttribute(QStringLiteral("fontId"), styles_[i].bold ? QStringLiteral("1") : QStringLiteral("0"));
      xml.writeAttribute(QStringLiteral("fillId"), QString::number(fillOf[i]));
      xml.writeAttribute(QStringLiteral("borderId"), QStringLiteral("0"));
      xml.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
      if (styles_[i].bold) xml.writeAttribute(QStringLiteral("applyFont"), QStringLiteral("1"));
      if (fillOf[i] != 0) xml.writeAttribute(QStringLiteral("applyFill"), QStringLiteral("1"));
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("cellStyles"));
    xml.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
    xml.writeEmptyElement(QStringLiteral("cellStyle"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("Normal"));
    xml.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("builtinId"), QStringLiteral("0"));
  });
}

// Lists the sheets in the order they were added, which is the order of their tabs.
QByteArray XlsxWorkbook::workbookXml() const {
  return xmlPart(
      kSpreadsheet, QStringLiteral("workbook"),
      [&](QXmlStreamWriter& xml) {
        xml.writeStartElement(kSpreadsheet, QStringLiteral("sheets"));
        for (std::size_t i = 0; i < sheets_.size(); ++i) {
          xml.writeEmptyElement(kSpreadsheet, QStringLiteral("sheet"));
          xml.writeAttribute(QStringLiteral("name"), withoutXmlControlCharacters(sheets_[i]->name()));
          xml.writeAttribute(QStringLiteral("sheetId"), QString::number(i + 1));
          // Must equal the id workbookRelationsXml() gives the same sheet. The namespace form
          // yields "r:id", since xmlPart() was told to declare that prefix.
          xml.writeAttribute(kOfficeRelations, QStringLiteral("id"), QStringLiteral("rId%1").arg(i + 1));
        }
      },
      true);
}

// Gives every part a type: "Default" by file extension, "Override" for a single part by its
// absolute path. Each path here must match one in save(), apart from the leading slash.
QByteArray XlsxWorkbook::contentTypesXml() const {
  const QString types = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
  return xmlPart(types, QStringLiteral("Types"), [&](QXmlStreamWriter& xml) {
    const auto entry = [&xml](const char* element, const char* key, const QString& value, const QString& type) {
      xml.writeEmptyElement(QString::fromLatin1(element));
      xml.writeAttribute(QString::fromLatin1(key), value);
      xml.writeAttribute(QStringLiteral("ContentType"), type);
    };
    entry("Default", "Extension", QStringLiteral("rels"),
          QStringLiteral("application/vnd.openxmlformats-package.relationships+xml"));
    entry("Default", "Extension", QStringLiteral("xml"), QStringLiteral("application/xml"));
    entry("Override", "PartName", QStringLiteral("/xl/workbook.xml"),
          QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"));
    entry("Override", "PartName", QStringLiteral("/xl/styles.xml"),
          QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"));
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
      entry("Override", "PartName", QStringLiteral("/xl/worksheets/sheet%1.xml").arg(i + 1),
            QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"));
    }
  });
}

// Maps the ids used in the workbook part to files; targets are relative to the "xl" folder.
QByteArray XlsxWorkbook::workbookRelationsXml() const {
  const QString relations = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
  return xmlPart(relations, QStringLiteral("Relationships"), [&](QXmlStreamWriter& xml) {
    const auto relation = [&xml](const QString& id, const QString& type, const QString& target) {
      xml.writeEmptyElement(QStringLiteral("Relationship"));
      xml.writeAttribute(QStringLiteral("Id"), id);
      xml.writeAttribute(QStringLiteral("Type"), kOfficeRelations + u'/' + type);
      xml.writeAttribute(QStringLiteral("Target"), target);
    };
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
      relation(QStringLiteral("rId%1").arg(i + 1), QStringLiteral("worksheet"),
               QStringLiteral("worksheets/sheet%1.xml").arg(i + 1));
    }
    // Takes the first id after the sheets, so it cannot clash: two sheets use rId1 and rId2, the
    // styles rId3.
    relation(QStringLiteral("rId%1").arg(sheets_.size() + 1), QStringLiteral("styles"), QStringLiteral("styles.xml"));
  });
}

// Changes nothing in the workbook, so it can be called again after more edits. A new kind of part
// needs an entry here and a content type, and a relation if another part refers to it.
QByteArray XlsxWorkbook::save() const {
  std::vector<ZipFile> parts{{contentTypesXml(), QStringLiteral("[Content_Types].xml")},
                             {QByteArray(kPackageRelations), QStringLiteral("_rels/.rels")},
                             {workbookXml(), QStringLiteral("xl/workbook.xml")},
                             {workbookRelationsXml(), QStringLiteral("xl/_rels/workbook.xml.rels")},
                             {stylesXml(), QStringLiteral("xl/styles.xml")}};
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    // Numbered from 1, as in the content types and the relations: the first sheet is "sheet1.xml"
    // in all three.
    parts.push_back({sheets_[i]->xml(), QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1)});
  }
  // A fixed time keeps the same workbook the same bytes.
  return encodeZip(parts, QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC));
}

}  // namespace morvado
