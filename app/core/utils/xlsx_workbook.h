// XlsxWorkbook: an XLSX workbook of named sheets holding text and number cells, a few cell styles (bold, a fill
// colour) and column widths fitted to the content. Written as its XML parts in a ZIP package of our own:
// libxlsxwriter's minizip and QuaZip export the same symbols, and in one process its writes land in QuaZip's.
//
//   XlsxWorkbook book;
//   const int header = book.addStyle({.bold = true, .fillRgb = QStringLiteral("FCE4D6")});
//   XlsxSheet& sheet = book.addSheet(QStringLiteral("b2cs"));
//   sheet.setText(0, 0, QStringLiteral("Summary For B2CS(7)"), book.addStyle({.bold = true}));
//   sheet.setNumber(4, 4, 1234.57);
//   sheet.fitColumns(0, 12);
//   QByteArray bytes = book.save();
//
// Rows and columns count from 0 (row 0 is the sheet's row 1, column 0 its column A).
#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

struct XlsxCellStyle {
  bool bold = false;
  QString fillRgb{};  // "FCE4D6"; empty: no fill
};

class XlsxSheet {
 public:
  explicit XlsxSheet(QString name) : name_(std::move(name)) {}

  const QString& name() const { return name_; }
  // An empty text leaves the cell blank.
  void setText(int row, int column, const QString& text, int style = 0);
  // Written as the shortest decimal that reads back as the same number; not finite: the cell stays blank.
  void setNumber(int row, int column, double value, int style = 0);
  // Columns first..last as wide as their longest content (in characters, with a little room); a column without
  // content keeps the default width.
  void fitColumns(int first, int last);

  QByteArray xml() const;

 private:
  struct Cell {
    bool isText;
    QString content;  // the text, or the number as written
    int style;
  };

  QString name_;
  std::map<int, std::map<int, Cell>> rows_;
  std::map<int, double> widths_;
};

class XlsxWorkbook {
 public:
  XlsxWorkbook();

  // The style's index for the cells; the same style twice gives the same index. Style 0 is the plain one.
  int addStyle(const XlsxCellStyle& style);
  // Sheets come in the order added; names are cut to Excel's 31 characters.
  XlsxSheet& addSheet(const QString& name);

  // Throws std::runtime_error when the package cannot be built.
  QByteArray save() const;

 private:
  QByteArray stylesXml() const;
  QByteArray workbookXml() const;
  QByteArray contentTypesXml() const;
  QByteArray workbookRelationsXml() const;

  std::vector<XlsxCellStyle> styles_;
  std::vector<std::unique_ptr<XlsxSheet>> sheets_;
};

}  // namespace morvado
