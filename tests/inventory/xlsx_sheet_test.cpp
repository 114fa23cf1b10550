/*
 * Writes and reads spreadsheet workbooks and compares the resulting cell texts, cell kinds, row
 * numbers and error messages. The writer's output is checked twice, by openpyxl in a separate
 * Python process and by the project's own reader. The reader is also fed a stored openpyxl
 * workbook and small archives assembled in memory from hand-written XML. Those archives reach
 * cases that a normal spreadsheet program would hardly produce, such as repeated cells, rows out
 * of order and oversized sheets.
 */
#include "core/utils/zip_writer.h"
#include "features/inventory/data/xlsx_sheet_reader.h"
#include "features/inventory/data/xlsx_sheet_writer.h"
#include "sheet_texts.h"
#include "support/register_database.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

using Rows = std::vector<std::vector<QString>>;

Rows xlsxCellsOf(const SheetGrid& grid) { return textsOf(grid); }

// A fixed time for the zip entries keeps the test archives independent of the day they are built.
const QDateTime kWhen = QDateTime::fromSecsSinceEpoch(1'700'000'000);

// Builds a workbook with just the parts a test needs. There is no xl/workbook.xml, so the reader
// has to find xl/worksheets/sheet1.xml without being led there. The afterData text lands behind
// sheetData, which is where mergeCells belongs.
QByteArray workbookOf(const QString& sheetData, const QString& sharedStrings = {}, const QString& styles = {},
                      const QString& afterData = {}) {
  // The two-argument arg() replaces both markers in one pass, so a percent sign followed by a
  // digit inside sheetData is not taken for a marker.
  std::vector<ZipFile> files{
      {QStringLiteral("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>%1"
                      "</sheetData>%2</worksheet>")
           .arg(sheetData, afterData)
           .toUtf8(),
       QStringLiteral("xl/worksheets/sheet1.xml")}};
  if (!sharedStrings.isEmpty()) {
    files.push_back({QStringLiteral("<sst>%1</sst>").arg(sharedStrings).toUtf8(), QStringLiteral("xl/sharedStrings.xml")});
  }
  if (!styles.isEmpty()) {
    files.push_back({QStringLiteral("<styleSheet>%1</styleSheet>").arg(styles).toUtf8(), QStringLiteral("xl/styles.xml")});
  }
  return encodeZip(files, kWhen);
}

// Gives the message of a refused file. Another kind of exception passes through and fails the
// test, and a successful read returns a text that matches no expected message.
std::string readError(const QByteArray& bytes) {
  try {
    XlsxSheetReader::read(bytes);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "read without error";
}

// Runs Python with openpyxl on the file; gives what the script prints.
QString openpyxl(const QString& path, const QString& script) {
  // Standard error is appended to the output, so a Python traceback or a missing openpyxl module
  // appears in the failed comparison instead of as an unexplained empty text.
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), QStringLiteral("import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\n") +
                                          script,
                path});
  python.waitForFinished(60000);
  return QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError()).trimmed();
}

TEST(XlsxSheetTest, TheWrittenWorkbookOpensInOpenpyxlWithNumbersAndABoldHeader) {
  // The rows cover the value types under test: text, a double, a 64-bit integer and an empty
  // string. "00123" must stay text, or its leading zeros would be lost.
  const std::vector<SheetRow> rows{{QStringLiteral("Name"), QStringLiteral("RetailPrice"), QStringLiteral("Code")},
                                   {QStringLiteral("Masala Dosa"), 80.0, QStringLiteral("00123")},
                                   {QStringLiteral("Tea"), std::int64_t{12}, QString()}};
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("items.xlsx"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(XlsxSheetWriter::write(rows, QStringLiteral("Items")));
  // Closing flushes the buffered bytes to disk before the Python process opens the same path.
  file.close();

  // Type "n" shows that the prices were stored as numbers. The code comes back as '00123' in
  // quotes, the empty string as None, and bold is true for A1 but false for A2.
  EXPECT_EQ(openpyxl(path, QStringLiteral("ws = wb.worksheets[0]\n"
                                          "print(wb.sheetnames, ws['A1'].font.b, ws['A1'].fill.fgColor.rgb)\n"
                                          "print(ws['B2'].data_type, ws['B2'].value, ws['B3'].data_type, "
                                          "ws['B3'].value, repr(ws['C2'].value), repr(ws['C3'].value), ws['A2'].font.b)\n"
                                          "print(ws.column_dimensions['A'].width > len('Masala Dosa'))")),
            QStringLiteral("['Items'] True FFE8EAF6\nn 80 n 12 '00123' None False\nTrue"));
  // And our own reader gets the texts back, the empty cell as nothing.
  EXPECT_EQ(xlsxCellsOf(XlsxSheetReader::read(XlsxSheetWriter::write(rows, QStringLiteral("Items")))),
            (Rows{{"Name", "RetailPrice", "Code"}, {"Masala Dosa", "80", "00123"}, {"Tea", "12"}}));
}

TEST(XlsxSheetTest, ReadsAWorkbookThatOpenpyxlWrote) {
  QFile file(QStringLiteral(INVENTORY_FIXTURES "/items_openpyxl.xlsx"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const SheetGrid grid = XlsxSheetReader::read(file.readAll());
  // Rows are not padded to a common width: the header has seven cells, the third row six and the
  // last five. The blank fourth row stays as an empty row, so the rows after it keep their
  // positions.
  EXPECT_EQ(xlsxCellsOf(grid), (Rows{{"Item Name", "Code", "MRP", "GST %", "HSN/SAC", "Unlimited", "Colour"},
                                 {"Masala Dosa", "00123", "80.5", "5", "996331", "1", "brown"},
                                 {"Filter Coffee", "COF-1", "30", "5", "", "0"},
                                 {},
                                 {"Idli", "IDL-1", "40", "5", "12"}}));
  // The kind tells a numeric 80.5 from a text that merely consists of digits, such as the code
  // "00123".
  EXPECT_EQ(grid.rows[1].kindAt(2), SheetCellKind::number);
  EXPECT_EQ(grid.rows[1].kindAt(1), SheetCellKind::text);
}

TEST(XlsxSheetTest, HandWrittenCellsInlineStringsMissingReferencesAndBadSharedStrings) {
  // A cell without a usable reference goes one column after the cell before it. In the second row
  // C2 takes "first", and the next three cells fall in D, E and F. Their shared string indexes
  // 1.5, -1 and 9 match none of the two entries, so they are empty. The second C2 then replaces
  // the first, which gives six cells with "later wins" in the third.
  const QByteArray bytes = workbookOf(
      QStringLiteral("<row><c t=\"inlineStr\"><is><r><t>Rich </t></r><r><t>text</t></r></is></c><c><v> 12.5 </v></c>"
                     "<c t=\"s\"><v>1</v></c></row>"
                     "<row><c r=\"C2\" t=\"s\"><v>0</v></c><c t=\"s\"><v>1.5</v></c><c t=\"s\"><v>-1</v></c>"
                     "<c t=\"s\"><v>9</v></c><c r=\"C2\"><v>later wins</v></c></row>"
                     // A reference without column letters counts as none.
                     "<row><c r=\"7\"><v>a</v></c><c r=\"b3\"><v>b</v></c></row>"
                     "<row/>"),
      QStringLiteral("<si><t>first</t></si><si><r><t>sec</t></r><r><t>ond</t></r></si>"));
  EXPECT_EQ(xlsxCellsOf(XlsxSheetReader::read(bytes)),
            (Rows{{"Rich text", "12.5", "second"}, {"", "", "later wins", "", "", ""}, {"a", "b"}, {}}));
}

// A cell's s value counts from 0 within cellXfs. The extra xf in cellStyleXfs catches a reader
// that counts it too: s="2" would then land on the plain date format and lose the time. The
// currency format holds an "s" in quotes and a "d" in [Red], neither of which may make it a date.
TEST(XlsxSheetTest, RowsKeepTheirNumbersCellsWhatTheyWereStoredAsAndMergesFillTheirRange) {
  // Style 1 a built-in date, 2 a custom date and time, 3 a percentage, 4 a currency format with "s" in quotes.
  const QString styles = QStringLiteral(
      "<numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd h:mm\"/>"
      "<numFmt numFmtId=\"165\" formatCode=\"&quot;Rs.&quot;#,##0.00;[Red]\\-#,##0.00\"/></numFmts>"
      "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
      "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"9\"/>"
      "<xf numFmtId=\"165\"/></cellXfs>");
  const QByteArray bytes = workbookOf(
      QStringLiteral("<row r=\"2\"><c r=\"A2\" s=\"1\"><v>45662</v></c><c r=\"B2\" s=\"2\"><v>45662.4375</v></c>"
                     "<c r=\"C2\" s=\"3\"><v>0.18</v></c><c r=\"D2\" s=\"4\"><v>120.5</v></c></row>"
                     "<row r=\"5\"><c r=\"A5\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"B5\"><f>A1*2</f><v/></c>"
                     "<c r=\"C5\" t=\"b\"><v>1</v></c><c r=\"D5\" t=\"str\"><f>\"\"</f><v></v></c></row>"
                     "<row><c r=\"A6\" t=\"inlineStr\"><is><t>Grocery</t></is></c><c r=\"B6\"><v>3</v></c></row>"
                     "<row r=\"4\"><c r=\"B7\"><v>4</v></c></row>"
                     "<row r=\"9\"><c r=\"B9\"><v>5</v></c></row>"),
      {}, styles, QStringLiteral("<mergeCells><mergeCell ref=\"A6:A9\"/><mergeCell ref=\"D2:E2\"/></mergeCells>"));
  const SheetGrid grid = XlsxSheetReader::read(bytes);
  std::vector<int> numbers;
  // The row without a number follows 5 and becomes 6, and the one marked 4 becomes 7. Row 8 is
  // absent and is not filled in, so indexes 2 to 4 in the merge check below are rows 6, 7 and 9.
  for (const SheetGridRow& row : grid.rows) numbers.push_back(row.number);
  // A row out of order follows the row before it.
  EXPECT_EQ(numbers, (std::vector<int>{2, 5, 6, 7, 9}));
  // Serial day 45662 is 2025-01-05, and the fraction 0.4375 of 24 hours is 10.5 hours, hence
  // 10:30. The percentage keeps its stored fraction 0.18 and is marked by its kind alone.
  EXPECT_EQ(textsOf(grid.rows[0]), (std::vector<QString>{"2025-01-05", "2025-01-05 10:30", "0.18", "120.5"}));
  EXPECT_EQ(grid.rows[0].kinds, (std::vector<SheetCellKind>{SheetCellKind::date, SheetCellKind::date,
                                                             SheetCellKind::percentage, SheetCellKind::number}));
  // An empty v element means a missing result for the formula in B5, but for t="str" in D5 the
  // empty text is itself the result.
  EXPECT_EQ(grid.rows[1].kinds, (std::vector<SheetCellKind>{SheetCellKind::error, SheetCellKind::formulaWithoutValue,
                                                             SheetCellKind::boolean, SheetCellKind::text}));
  // The merged A6:A9 holds for each of its rows the sheet has; D2:E2 reaches past the used columns.
  for (std::size_t r = 2; r < 5; ++r) EXPECT_EQ(grid.rows[r].cells.front().toString(), QStringLiteral("Grocery")) << r;
  EXPECT_EQ(grid.rows[0].cells.size(), 4U);
}

TEST(XlsxSheetTest, FollowsTheWorkbookToItsFirstSheet) {
  // The path runs from the sheet's r:id through the relationship with that Id to a target relative
  // to the xl folder, so "./worksheets/data.xml" becomes xl/worksheets/data.xml. No sheet1.xml
  // exists here, so a reader that assumes that name finds nothing.
  const QByteArray bytes = encodeZip(
      {{"<workbook xmlns:r=\"rel\"><sheets><sheet name=\"A\" r:id=\"rId7\"/></sheets></workbook>", "xl/workbook.xml"},
       {"<Relationships><Relationship Id=\"rId7\" Target=\"./worksheets/data.xml\"/></Relationships>",
        "xl/_rels/workbook.xml.rels"},
       {"<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>found</t></is></c></row></sheetData></worksheet>",
        "xl/worksheets/data.xml"}},
      kWhen);
  EXPECT_EQ(xlsxCellsOf(XlsxSheetReader::read(bytes)), (Rows{{"found"}}));
}

TEST(XlsxSheetTest, UnreadableAndCraftedFilesAreRefusedWithAReason) {
  // One byte more than kRatioFreeBytes, all spaces, packs so small that the limit of 200 times the
  // packed size is exceeded.
  const QByteArray bomb(static_cast<qsizetype>(XlsxSheetReader::kRatioFreeBytes) + 1, ' ');
  QString manyCells;
  // XFC is column 16383, so 620 rows of that width span 10,157,460 cells although just 620 are
  // written. The limit of 10,000,000 therefore has to count the empty cells up to the last used
  // column.
  for (int r = 0; r < 620; ++r) manyCells += QStringLiteral("<row><c r=\"XFC1\"><v>1</v></c></row>");
  // XFE is column 16385, one past XFD. The long run of letters would overflow a 64-bit column
  // number if it were added up without a check on the way.
  const struct {
    const char* name;
    QByteArray bytes;
    std::string error;
  } cases[] = {
      {"not a zip", "Name,Price\nTea,10", "The file is not an Excel workbook (.xlsx)"},
      {"no worksheet", encodeZip({{"<x/>", "xl/other.xml"}}, kWhen), "No worksheet found in file"},
      {"malformed xml", workbookOf(QStringLiteral("<row><c><v>1</c></row>")), "Malformed XML in xl/worksheets/sheet1.xml"},
      {"column beyond XFD", workbookOf(QStringLiteral("<row><c r=\"XFE1\"><v>1</v></c></row>")),
       "Cell reference \"XFE1\" is beyond the last column XFD"},
      {"endless column letters", workbookOf(QStringLiteral("<row><c r=\"AAAAAAAAAAAAAAAAAAAAAAAAA1\"><v>1</v></c></row>")),
       "Cell reference \"AAAAAAAAAAAAAAAAAAAAAAAAA1\" is beyond the last column XFD"},
      {"too many cells", workbookOf(manyCells), "The sheet is too large to import: more than 10000000 cells"},
      {"packed too tightly", encodeZip({{bomb, "xl/worksheets/sheet1.xml"}}, kWhen),
       "The workbook part xl/worksheets/sheet1.xml unpacks to more than 200 times its packed size"},
      {"not UTF-8",
       encodeZip({{"<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>Caf\xe9</t></is></c></row></sheetData></worksheet>",
                   "xl/worksheets/sheet1.xml"}},
                 kWhen),
       "Malformed XML in xl/worksheets/sheet1.xml"},
  };
  // Comparing only the beginning lets a message go on with details, such as those of the XML
  // parser, without tying the test to them.
  for (const auto& c : cases) EXPECT_EQ(readError(c.bytes).substr(0, c.error.size()), c.error) << c.name;
}

}  // namespace
}  // namespace morvado::testing
