/*
 * Checks the path a sheet takes from bytes to exact values: decoding CSV and splitting it into a
 * grid, refusing one that is too large, and turning single cells into scaled integers, flags or a
 * reason for refusal. The CSV tests run both ways, so that what CsvText writes is compared with
 * what it reads back. The number tests are a table of NumberCase values run through one
 * parameterised body. Each test builds its input in place and needs no database.
 */
#include "features/inventory/data/csv_text.h"
#include "features/inventory/data/item_cell_parsers.h"
#include "features/inventory/data/sheet_number.h"
#include "sheet_texts.h"
#include "support/register_database.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <string>

namespace morvado::testing {
namespace {

using Rows = std::vector<std::vector<QString>>;

Rows cellsOf(const SheetGrid& grid) { return textsOf(grid); }
std::vector<int> numbersOf(const SheetGrid& grid) {
  std::vector<int> numbers;
  for (const SheetGridRow& row : grid.rows) numbers.push_back(row.number);
  return numbers;
}
Rows rowsOf(const QString& text) { return cellsOf(CsvText::read(text)); }

TEST(CsvTextTest, WritesQuotesOnlyWhereNeededAndCrLfBetweenRecords) {
  // A cell is quoted when it holds a comma, a quote or a line break, a lone carriage return
  // included, and a quote inside it is doubled. The integer 80 is written as 80 but the double
  // 80.0 as 80.0, and no line break follows the last record.
  const QString text = CsvText::write({{QStringLiteral("Name"), QStringLiteral("Price")},
                                       {QStringLiteral("Tea, masala"), 12.5},
                                       {QStringLiteral("LED TV 43\""), std::int64_t{80}},
                                       {QStringLiteral("two\nlines"), QString()},
                                       {QStringLiteral("cr\ronly"), 80.0}});
  EXPECT_EQ(text, QStringLiteral("Name,Price\r\n\"Tea, masala\",12.5\r\n\"LED TV 43\"\"\",80\r\n\"two\nlines\",\r\n"
                                 "\"cr\ronly\",80.0"));
}

TEST(CsvTextTest, WhatIsWrittenReadsBackCellForCell) {
  const Rows written{{QStringLiteral("a,b"), QStringLiteral("say \"hi\""), QStringLiteral("")},
                     {QStringLiteral("multi\nline"), QStringLiteral("00123"), QStringLiteral("last")}};
  std::vector<SheetRow> rows;
  for (const auto& row : written) rows.push_back(SheetRow(row.begin(), row.end()));
  EXPECT_EQ(rowsOf(CsvText::write(rows)), written);
}

TEST(CsvTextTest, FormulaLikeTextIsGuardedOnExportAndOnlyTheGuardComesOff) {
  const QStringList risky{QStringLiteral("=HYPERLINK(\"http://x\")"), QStringLiteral("+91 98"), QStringLiteral("-2+3"),
                          QStringLiteral("@SUM(A1)"), QStringLiteral("'-5 off"), QStringLiteral("''=x"),
                          QStringLiteral("\t=1+2"), QStringLiteral("\r@SUM(A1)")};
  // cellText puts one apostrophe in front and does no quoting, so even a text with quotes inside
  // comes back as itself plus one character; quoting is left to write. unguarded takes off one
  // apostrophe, not a run of them: ''=x is written as '''=x and comes back as ''=x.
  for (const QString& text : risky) {
    const QString written = CsvText::cellText(text);
    EXPECT_EQ(written, u'\'' + text);
    EXPECT_EQ(CsvText::unguarded(written).toString(), text);
  }
  // The reader itself keeps a leading "'": only the register's own files carry the guard.
  EXPECT_EQ(rowsOf(QStringLiteral("'-5 off,'abc")), (Rows{{"'-5 off", "'abc"}}));
  EXPECT_EQ(CsvText::unguarded(u"'abc").toString(), QStringLiteral("'abc"));
  // Numbers are numbers, not formulas: a negative one stays bare.
  EXPECT_EQ(CsvText::write({{-5.0}}), QStringLiteral("-5.0"));
}

TEST(CsvTextTest, RowsKeepTheLineTheyStartOn) {
  const QByteArray bytes = QByteArray("\xEF\xBB\xBF\r\n\r\nName,RetailPrice\r\nTea,10\r\n\r\n\"Two\nlines\",12\nCoffee,12\n\n");
  const SheetGrid grid = CsvText::readBytes(bytes);
  EXPECT_EQ(cellsOf(grid), (Rows{{"Name", "RetailPrice"}, {"Tea", "10"}, {""}, {"Two\nlines", "12"}, {"Coffee", "12"}}));
  EXPECT_EQ(numbersOf(grid), (std::vector<int>{3, 4, 5, 6, 8}));
  EXPECT_FALSE(grid.decimalComma);
  EXPECT_EQ(grid.encoding, QStringLiteral("UTF-8"));
}

TEST(CsvTextTest, BytesThatAreNotUtf8AreReadAsWindows1252) {
  // One byte that cannot be UTF-8 turns the whole file to Windows-1252, where 0xE9 is an accented
  // e, 0x96 an en dash and 0x80 the euro sign. The blank after each hex escape also ends it, since
  // C++ takes as many hex digits as follow.
  const SheetGrid spreadsheet = CsvText::readBytes(QByteArray("Name,RetailPrice\nCaf\xe9 Latte \x96 large,120\n\x80 note,1"));
  EXPECT_EQ(spreadsheet.encoding, QStringLiteral("Windows-1252"));
  EXPECT_EQ(cellsOf(spreadsheet)[1][0], QStringLiteral("Caf\u00e9 Latte \u2013 large"));
  EXPECT_EQ(cellsOf(spreadsheet)[2][0], QStringLiteral("\u20ac note"));
  // A sequence cut off at the end is not UTF-8 either.
  EXPECT_EQ(CsvText::readBytes(QByteArray("Name\nTea \xe0\xa4")).encoding, QStringLiteral("Windows-1252"));
  EXPECT_EQ(CsvText::readBytes(QByteArray("Name\n\xe0\xa4\x9a\xe0\xa4\xbe\xe0\xa4\xaf")).encoding, QStringLiteral("UTF-8"));
}

TEST(CsvTextTest, SemicolonFilesUseADecimalCommaAndCodesStayText) {
  // Neither the blank line nor the line holding just a separator hides the ';' style. The cell
  // itself stays "10,5": the grid records decimalComma, and readSheetNumber takes that flag as an
  // argument of its own.
  const SheetGrid grid = CsvText::read(QStringLiteral("\n;\nName;Code;RetailPrice\nTea;00123;10,5"));
  ASSERT_TRUE(grid.decimalComma);
  EXPECT_EQ(textsOf(grid.rows.back()), (std::vector<QString>{"Tea", "00123", "10,5"}));
}

TEST(CsvTextTest, MalformedQuotingKeepsItsText) {
  // A quote inside a cell that did not begin with one is plain text. An unclosed quote takes in
  // the rest of the input, comma included, and text after a closing quote is appended to the cell.
  EXPECT_EQ(rowsOf(QStringLiteral("a\"b,c")), (Rows{{"a\"b", "c"}}));
  EXPECT_EQ(rowsOf(QStringLiteral("\"open,never closed")), (Rows{{"open,never closed"}}));
  EXPECT_EQ(rowsOf(QStringLiteral("\"x\"tail,y")), (Rows{{"xtail", "y"}}));
}

// A CSV is held to what a sheet may hold while it is read; the sentence is the one the import shows.
TEST(CsvTextTest, AFileBeyondTheCellsOrCharactersASheetHoldsIsRefused) {
  const auto refusal = [](const QByteArray& bytes) -> std::string {
    try {
      CsvText::readBytes(bytes);
    } catch (const SheetTooLarge& tooLarge) {
      return tooLarge.what();
    }
    return "read";
  };
  // As many rows and cells as a sheet holds, each line ending in a line break as spreadsheets write them, and one more.
  const QByteArray rows = QByteArray("x\n").repeated(SheetLimits::kMaxRows);
  EXPECT_EQ(refusal(rows), "read");
  EXPECT_EQ(refusal(rows + "x\n"), "The sheet is too large to import: more than 1048576 rows");
  // 999 commas make 1,000 cells, so 10,000 such lines reach 10,000,000 cells with the rows far
  // under their own limit; the extra line then trips the cell limit and not the row limit.
  const QByteArray cells = (QByteArray(999, ',') + '\n').repeated(SheetLimits::kMaxCells / 1000);  // rows of 1,000
  EXPECT_EQ(refusal(cells), "read");
  EXPECT_EQ(refusal(cells + "x\n"), "The sheet is too large to import: more than 10000000 cells");

  // One character more than a sheet holds, counted before any cell is read; a character of three bytes counts once.
  EXPECT_EQ(refusal("Name\n" + QByteArray(SheetLimits::kMaxTextCharacters - 4, 'a')),
            "The sheet is too large to import: more than 100000000 characters of text");
  const QByteArray devanagari = QStringLiteral("क").toUtf8().repeated(1'000'000) + '\n';
  EXPECT_EQ(refusal(devanagari.repeated(34)), "read") << "102 MB of 34 million characters";
}

struct NumberCase {
  const char* text;
  SheetNumberKind kind;
  // Holds the scaled value when the cell must be read, or the fault when it must be refused;
  // whichever is set picks the checks of the test body. 50 rupees is 5000, a quantity of 1.234 is
  // 1234 and 18 percent is 1800.
  std::variant<std::int64_t, SheetNumberFault> expected;  // paise, thousandths or basis points
  bool decimalComma = false;
  SheetCellKind cell = SheetCellKind::text;
};

// GoogleTest finds this by argument type and prints the cell's text for a failing case in place of
// the struct's raw bytes.
void PrintTo(const NumberCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class SheetNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(SheetNumberTest, ReadsExactlyOrSaysWhyNot) {
  const NumberCase& c = GetParam();
  const SheetNumberRead read = readSheetNumber(QString::fromUtf8(c.text), c.cell, c.kind, c.decimalComma);
  if (const auto* scaled = std::get_if<std::int64_t>(&c.expected)) {
    EXPECT_EQ(read.scaled, *scaled);
  } else {
    EXPECT_EQ(read.scaled, std::nullopt);
    EXPECT_EQ(read.fault, std::get<SheetNumberFault>(c.expected));
  }
}

using K = SheetNumberKind;
using F = SheetNumberFault;
using C = SheetCellKind;

// The flag and the cell kind are given where they differ from the defaults. With a decimal comma
// 1.200,5 is 1200.50, so 120050 paise. A percentage cell holds a fraction: 0.18 is 18 percent, or
// 1800 basis points, and is refused as money. 10.500 passes because its third decimal is zero,
// while 10.505 does not. 117.99999999999999 becomes 118 at 15 digits. The limit for money lies
// above 9,99,99,999.99 and no higher than 10,00,00,000.
INSTANTIATE_TEST_SUITE_P(
    Forms, SheetNumberTest,
    ::testing::Values(
        // As shops write prices.
        NumberCase{"Rs. 50", K::money, 5000}, NumberCase{"Rs.120", K::money, 12000}, NumberCase{"rs 7.5", K::money, 750},
        NumberCase{"\u20b91,25,000.50", K::money, 12500050}, NumberCase{"125,000.50", K::money, 12500050},
        NumberCase{"1,23,45,678", K::money, 1234567800}, NumberCase{"1,000", K::money, 100000},
        NumberCase{"50/-", K::money, 5000}, NumberCase{"-\u20b95", K::money, -500}, NumberCase{"\u20b9 -5", K::money, -500},
        NumberCase{".5", K::money, 50}, NumberCase{"10.500", K::money, 1050}, NumberCase{"007", K::money, 700},
        // A decimal comma where the file uses one; "." then groups.
        NumberCase{"10,5", K::money, 1050, true}, NumberCase{"1.200", K::money, 120000, true},
        NumberCase{"1.200,50", K::money, 120050, true}, NumberCase{"Rs. 1.200,5", K::money, 120050, true},
        // Not a number in the file's own style, refused and never guessed.
        NumberCase{"10,5", K::money, F::notANumber}, NumberCase{"12.5", K::money, F::notANumber, true},
        NumberCase{"1e3", K::money, F::notANumber}, NumberCase{"1,2,3", K::money, F::notANumber},
        NumberCase{"123,45,678", K::money, F::notANumber}, NumberCase{"1,0000", K::money, F::notANumber},
        NumberCase{"1.2.3", K::money, F::notANumber}, NumberCase{"-", K::money, F::notANumber},
        NumberCase{"Rs", K::money, F::notANumber}, NumberCase{"--5", K::money, F::notANumber},
        NumberCase{"05/01/2025", K::money, F::notANumber}, NumberCase{"5%", K::money, F::notANumber},
        NumberCase{"\u20b95", K::quantity, F::notANumber}, NumberCase{"inf", K::money, F::notANumber},
        // Decimals and limits the register keeps.
        NumberCase{"10.505", K::money, F::tooManyDecimals}, NumberCase{"1.2345", K::quantity, F::tooManyDecimals},
        NumberCase{"1.234", K::quantity, 1234}, NumberCase{"5.125", K::percent, F::tooManyDecimals},
        NumberCase{"18%", K::percent, 1800}, NumberCase{"0.25 %", K::percent, 25},
        NumberCase{"9,99,99,999.99", K::money, 9999999999}, NumberCase{"10,00,00,000", K::money, F::tooLarge},
        NumberCase{"99999999999999999999999", K::quantity, F::tooLarge},
        // What a workbook stored: a double's text, to the 15 digits a spreadsheet shows.
        NumberCase{"1E-3", K::quantity, 1, false, C::number}, NumberCase{"117.99999999999999", K::money, 11800, false, C::number},
        NumberCase{"1E+21", K::money, F::tooLarge, false, C::number},
        NumberCase{"1E-7", K::quantity, F::tooManyDecimals, false, C::number},
        NumberCase{"0.18", K::percent, 1800, false, C::percentage}, NumberCase{"0.18", K::money, F::percentage, false, C::percentage},
        NumberCase{"2025-01-05 10:30", K::money, F::date, false, C::date},
        NumberCase{"1", K::money, F::boolean, false, C::boolean},
        NumberCase{"#DIV/0!", K::money, F::spreadsheetError, false, C::error},
        NumberCase{"", K::percent, F::formulaWithoutValue, false, C::formulaWithoutValue},
        NumberCase{"Rs. 50", K::money, F::notANumber, false, C::number}));

TEST(SheetNumberTest, FaultSentences) {
  EXPECT_EQ(sheetNumberFaultText(F::notANumber, QStringLiteral("MRP"), QStringLiteral("Rs 5O"), K::money),
            QStringLiteral("MRP \"Rs 5O\" is not a number"));
  EXPECT_EQ(sheetNumberFaultText(F::tooManyDecimals, QStringLiteral("Stock"), QStringLiteral("1.2345"), K::quantity),
            QStringLiteral("Stock \"1.2345\" has more than 3 decimals"));
  EXPECT_EQ(sheetNumberFaultText(F::date, QStringLiteral("RetailPrice"), QStringLiteral("2025-01-05 10:30"), K::money),
            QStringLiteral("RetailPrice holds a date (2025-01-05 10:30), not a number"));
  EXPECT_EQ(sheetNumberFaultText(F::spreadsheetError, QStringLiteral("RetailPrice"), QStringLiteral("#DIV/0!"), K::money),
            QStringLiteral("RetailPrice holds the spreadsheet error #DIV/0!"));
}

TEST(SheetCellParsersTest, FlagsAndShortNumbers) {
  // The flag has three outcomes. Blanks around the word and its case do not matter, and a text
  // that is neither yes nor no gives nullopt, so an empty cell can be told from a no.
  const auto flag = [](const char* text) { return parseSheetFlag(QString::fromLatin1(text)); };
  for (const char* yes : {"yes", "Y", " TRUE ", "1", "unlimited", "on"}) EXPECT_EQ(flag(yes), true) << yes;
  for (const char* no : {"no", "n", "False", "0", "off"}) EXPECT_EQ(flag(no), false) << no;
  for (const char* neither : {"", "maybe"}) EXPECT_EQ(flag(neither), std::nullopt) << neither;
  EXPECT_EQ(shortNumberText(15.0), QStringLiteral("15"));
  EXPECT_EQ(shortNumberText(12.75), QStringLiteral("12.75"));
  EXPECT_EQ(shortNumberText(0.5), QStringLiteral("0.5"));
}

}  // namespace
}  // namespace morvado::testing
