#include "features/inventory/data/csv_text.h"
#include "features/inventory/data/item_cell_parsers.h"
#include "support/register_database.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace morvado::testing {
namespace {

using Rows = std::vector<std::vector<QString>>;

Rows rowsOf(const QString& text) { return CsvText::read(text).rows; }

TEST(CsvTextTest, WritesQuotesOnlyWhereNeededAndCrLfBetweenRecords) {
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

TEST(CsvTextTest, FormulaLikeTextIsNeutralisedOnExportAndReadsBackAsItWas) {
  const QStringList risky{QStringLiteral("=HYPERLINK(\"http://x\")"), QStringLiteral("+91 98"),
                          QStringLiteral("-2+3"), QStringLiteral("@SUM(A1)")};
  for (const QString& text : risky) {
    const QString written = CsvText::write({{text}});
    EXPECT_TRUE(written.startsWith(u'\'') || written.startsWith(QStringLiteral("\"'"))) << written.toStdString();
    EXPECT_EQ(rowsOf(written), Rows{{text}});
  }
  // Numbers are numbers, not formulas: a negative one stays bare.
  EXPECT_EQ(CsvText::write({{-5.0}}), QStringLiteral("-5.0"));
}

TEST(CsvTextTest, ByteOrderMarkAndBlankLinesBeforeTheHeaderGo) {
  const QByteArray bytes = QByteArray("\xEF\xBB\xBF\r\n\r\nName,RetailPrice\r\nTea,10\r\n\r\nCoffee,12\n");
  const SheetGrid grid = CsvText::readBytes(bytes);
  EXPECT_EQ(grid.rows, (Rows{{"Name", "RetailPrice"}, {"Tea", "10"}, {""}, {"Coffee", "12"}}));
  EXPECT_FALSE(grid.decimalComma);
}

TEST(CsvTextTest, SemicolonFilesUseADecimalCommaAndCodesStayText) {
  const SheetGrid grid = CsvText::read(QStringLiteral("Name;Code;RetailPrice\nTea;00123;10,5\nCake;0042;\"1.250,75\""));
  ASSERT_TRUE(grid.decimalComma);
  EXPECT_EQ(grid.rows[1][1], QStringLiteral("00123"));
  EXPECT_EQ(parseSheetNumber(grid.rows[1][2], grid.decimalComma), 10.5);
  EXPECT_EQ(parseSheetNumber(grid.rows[2][2], grid.decimalComma), 1250.75);
}

TEST(CsvTextTest, MalformedQuotingKeepsItsText) {
  EXPECT_EQ(rowsOf(QStringLiteral("a\"b,c")), (Rows{{"a\"b", "c"}}));
  EXPECT_EQ(rowsOf(QStringLiteral("\"open,never closed")), (Rows{{"open,never closed"}}));
  EXPECT_EQ(rowsOf(QStringLiteral("\"x\"tail,y")), (Rows{{"xtail", "y"}}));
}

TEST(SheetCellParsersTest, NumbersFlagsAndShortNumbers) {
  const struct {
    const char* text;
    bool decimalComma;
    std::optional<double> expected;
  } numbers[] = {{"\u20b91,200.50", false, 1200.5}, {"12,5", false, 125}, {"12,5", true, 12.5},
                 {"1.2.3", false, std::nullopt},    {"-", false, std::nullopt}, {"", false, std::nullopt},
                 {"-4", false, -4},                 {"abc", false, std::nullopt},
                 {"-.5", false, -0.5},              {"1-2", false, std::nullopt},
                 {"1.000,25", true, 1000.25}};
  for (const auto& c : numbers) {
    EXPECT_EQ(parseSheetNumber(QString::fromUtf8(c.text), c.decimalComma), c.expected) << c.text;
  }
  for (const char* yes : {"yes", "Y", " TRUE ", "1", "unlimited", "on"}) EXPECT_EQ(parseSheetFlag(yes), true) << yes;
  for (const char* no : {"no", "n", "False", "0", "off"}) EXPECT_EQ(parseSheetFlag(no), false) << no;
  for (const char* neither : {"", "maybe"}) EXPECT_EQ(parseSheetFlag(neither), std::nullopt) << neither;
  EXPECT_EQ(shortNumberText(15.0), QStringLiteral("15"));
  EXPECT_EQ(shortNumberText(12.75), QStringLiteral("12.75"));
  EXPECT_EQ(shortNumberText(0.5), QStringLiteral("0.5"));
}

}  // namespace
}  // namespace morvado::testing
