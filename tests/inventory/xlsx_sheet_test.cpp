#include "core/utils/zip_writer.h"
#include "features/inventory/data/xlsx_sheet_reader.h"
#include "features/inventory/data/xlsx_sheet_writer.h"
#include "support/register_database.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

using Rows = std::vector<std::vector<QString>>;

const QDateTime kWhen = QDateTime::fromSecsSinceEpoch(1'700'000'000);

QByteArray workbookOf(const QString& sheetData, const QString& sharedStrings = {}) {
  std::vector<ZipFile> files{
      {QStringLiteral("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>%1"
                      "</sheetData></worksheet>")
           .arg(sheetData)
           .toUtf8(),
       QStringLiteral("xl/worksheets/sheet1.xml")}};
  if (!sharedStrings.isEmpty()) {
    files.push_back({QStringLiteral("<sst>%1</sst>").arg(sharedStrings).toUtf8(), QStringLiteral("xl/sharedStrings.xml")});
  }
  return encodeZip(files, kWhen);
}

std::string readError(const QByteArray& bytes) {
  try {
    XlsxSheetReader::read(bytes);
  } catch (const XlsxFormatError& error) {
    return error.what();
  }
  return "read without error";
}

// Runs Python with openpyxl on the file; gives what the script prints.
QString openpyxl(const QString& path, const QString& script) {
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), QStringLiteral("import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\n") +
                                          script,
                path});
  python.waitForFinished(60000);
  return QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError()).trimmed();
}

TEST(XlsxSheetTest, TheWrittenWorkbookOpensInOpenpyxlWithNumbersAndABoldHeader) {
  const std::vector<SheetRow> rows{{QStringLiteral("Name"), QStringLiteral("RetailPrice"), QStringLiteral("Code")},
                                   {QStringLiteral("Masala Dosa"), 80.0, QStringLiteral("00123")},
                                   {QStringLiteral("Tea"), std::int64_t{12}, QString()}};
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("items.xlsx"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(XlsxSheetWriter::write(rows, QStringLiteral("Items")));
  file.close();

  EXPECT_EQ(openpyxl(path, QStringLiteral("ws = wb.worksheets[0]\n"
                                          "print(wb.sheetnames, ws['A1'].font.b, ws['A1'].fill.fgColor.rgb)\n"
                                          "print(ws['B2'].data_type, ws['B2'].value, ws['B3'].data_type, "
                                          "ws['B3'].value, repr(ws['C2'].value), repr(ws['C3'].value), ws['A2'].font.b)\n"
                                          "print(ws.column_dimensions['A'].width > len('Masala Dosa'))")),
            QStringLiteral("['Items'] True FFE8EAF6\nn 80 n 12 '00123' None False\nTrue"));
  // And our own reader gets the texts back, the empty cell as nothing.
  EXPECT_EQ(XlsxSheetReader::read(XlsxSheetWriter::write(rows, QStringLiteral("Items"))).rows,
            (Rows{{"Name", "RetailPrice", "Code"}, {"Masala Dosa", "80", "00123"}, {"Tea", "12"}}));
}

TEST(XlsxSheetTest, ReadsAWorkbookThatOpenpyxlWrote) {
  QFile file(QStringLiteral(INVENTORY_FIXTURES "/items_openpyxl.xlsx"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(XlsxSheetReader::read(file.readAll()).rows,
            (Rows{{"Item Name", "Code", "MRP", "GST %", "HSN/SAC", "Unlimited", "Colour"},
                  {"Masala Dosa", "00123", "80.5", "5", "996331", "1", "brown"},
                  {"Filter Coffee", "COF-1", "30", "5", "", "0"},
                  {},
                  {"Idli", "IDL-1", "40", "5", "12"}}));
}

TEST(XlsxSheetTest, HandWrittenCellsInlineStringsMissingReferencesAndBadSharedStrings) {
  const QByteArray bytes = workbookOf(
      QStringLiteral("<row><c t=\"inlineStr\"><is><r><t>Rich </t></r><r><t>text</t></r></is></c><c><v> 12.5 </v></c>"
                     "<c t=\"s\"><v>1</v></c></row>"
                     "<row><c r=\"C2\" t=\"s\"><v>0</v></c><c t=\"s\"><v>1.5</v></c><c t=\"s\"><v>-1</v></c>"
                     "<c t=\"s\"><v>9</v></c><c r=\"C2\"><v>later wins</v></c></row>"
                     "<row/>"),
      QStringLiteral("<si><t>first</t></si><si><r><t>sec</t></r><r><t>ond</t></r></si>"));
  EXPECT_EQ(XlsxSheetReader::read(bytes).rows,
            (Rows{{"Rich text", "12.5", "second"}, {"", "", "later wins", "", "", ""}, {}}));
}

TEST(XlsxSheetTest, FollowsTheWorkbookToItsFirstSheet) {
  const QByteArray bytes = encodeZip(
      {{"<workbook xmlns:r=\"rel\"><sheets><sheet name=\"A\" r:id=\"rId7\"/></sheets></workbook>", "xl/workbook.xml"},
       {"<Relationships><Relationship Id=\"rId7\" Target=\"./worksheets/data.xml\"/></Relationships>",
        "xl/_rels/workbook.xml.rels"},
       {"<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>found</t></is></c></row></sheetData></worksheet>",
        "xl/worksheets/data.xml"}},
      kWhen);
  EXPECT_EQ(XlsxSheetReader::read(bytes).rows, (Rows{{"found"}}));
}

TEST(XlsxSheetTest, UnreadableAndCraftedFilesAreRefusedWithAReason) {
  const QByteArray huge(static_cast<qsizetype>(XlsxSheetReader::kMaxPartBytes) + 1, ' ');
  QString manyCells;
  for (int r = 0; r < 70; ++r) manyCells += QStringLiteral("<row><c r=\"XFC1\"><v>1</v></c></row>");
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
      {"too many cells", workbookOf(manyCells), "The sheet is too large to import: more than 1000000 cells"},
      {"huge part", encodeZip({{huge, "xl/worksheets/sheet1.xml"}}, kWhen),
       "The workbook is too large to import: xl/worksheets/sheet1.xml unpacks to more than 64 MB"},
  };
  for (const auto& c : cases) EXPECT_EQ(readError(c.bytes).substr(0, c.error.size()), c.error) << c.name;
}

}  // namespace
}  // namespace morvado::testing
