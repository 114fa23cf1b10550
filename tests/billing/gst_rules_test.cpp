/*
 * Two GST rules are pinned here by tables of cases: which April-to-March year a date belongs to,
 * and how a tax amount is shared between CGST, SGST and IGST. A sweep over small amounts then
 * shows that the split loses no paisa.
 */
#include "domain/gst_financial_year.h"
#include "domain/gst_split.h"

#include "core/utils/money.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

namespace morvado {
namespace {

TEST(GstFinancialYear, TheYearTurnsOnTheFirstOfApril) {
  struct Case {
    QDate date;
    const char* expected;
  };
  // January to March belong to the year begun the April before, so 2026-01-01 is "2025-26". The
  // second half keeps two digits across a century: 2099-04-01 gives "2099-00".
  const Case cases[] = {
      {QDate(2026, 3, 15), "2025-26"}, {QDate(2026, 3, 31), "2025-26"},  {QDate(2026, 4, 1), "2026-27"},
      {QDate(2026, 1, 1), "2025-26"},  {QDate(2025, 12, 31), "2025-26"}, {QDate(2025, 4, 1), "2025-26"},
      {QDate(2099, 4, 1), "2099-00"},  {QDate(2100, 3, 31), "2099-00"},  {QDate(2100, 4, 1), "2100-01"},
      {QDate(2009, 6, 1), "2009-10"},  {QDate(2000, 2, 29), "1999-00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(financialYearLabel(c.date), QString::fromLatin1(c.expected))
        << c.date.toString(Qt::ISODate).toStdString();
  }
}

TEST(GstSplit, InterStateIsAllIgstWithinTheStateHalvesWithTheOddPaisaToCgst) {
  struct Case {
    bool interState;
    const char* tax;
    const char* cgst;
    const char* igst;
    const char* sgst;
  };
  // A tax of 0.05 is 5 paise, 3 to CGST and 2 to SGST. A negative tax mirrors this with -3 and -2.
  const Case cases[] = {
      {true, "12.50", "0", "12.50", "0"},   {false, "12.50", "6.25", "0", "6.25"},
      {false, "0.05", "0.03", "0", "0.02"}, {false, "0.01", "0.01", "0", "0"},
      {false, "100.07", "50.04", "0", "50.03"}, {false, "-0.05", "-0.03", "0", "-0.02"},
      {false, "0", "0", "0", "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(splitGst(c.interState, rs(c.tax)), (GstSplit{.cgst = rs(c.cgst), .igst = rs(c.igst), .sgst = rs(c.sgst)}))
        << c.tax;
  }
}

TEST(GstSplit, TheHalvesAddUpToTheTaxForEveryPaisaAmount) {
  for (int paise = 0; paise <= 5000; ++paise) {
    const Money tax = Money::fromPaise(paise);
    const GstSplit split = splitGst(false, tax);
    EXPECT_EQ(split.cgst + split.sgst, tax) << paise;
    // Zero for an even number of paise, one for an odd number.
    const Money difference = split.cgst - split.sgst;
    EXPECT_TRUE(difference.isZero() || difference == Money::fromPaise(1)) << paise;
  }
}

}  // namespace
}  // namespace morvado
