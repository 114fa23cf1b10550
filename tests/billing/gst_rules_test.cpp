#include "domain/gst_financial_year.h"
#include "domain/gst_split.h"

#include "core/utils/money.h"

#include <gtest/gtest.h>

namespace morvado {
namespace {

TEST(GstFinancialYear, TheYearTurnsOnTheFirstOfApril) {
  struct Case {
    QDate date;
    const char* expected;
  };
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
    double tax;
    GstSplit expected;
  };
  const Case cases[] = {
      {true, 12.5, {.cgst = 0, .igst = 12.5, .sgst = 0}},
      {false, 12.5, {.cgst = 6.25, .igst = 0, .sgst = 6.25}},
      {false, 0.05, {.cgst = 0.03, .igst = 0, .sgst = 0.02}},
      {false, 0.01, {.cgst = 0.01, .igst = 0, .sgst = 0}},
      {false, 100.07, {.cgst = 50.04, .igst = 0, .sgst = 50.03}},
      {false, 2.675, {.cgst = 1.34, .igst = 0, .sgst = 1.34}},  // 1.3375 rounds to 1.34, the rest 1.335 to 1.34
      {false, -0.05, {.cgst = -0.03, .igst = 0, .sgst = -0.02}},
      {false, 0, {.cgst = 0, .igst = 0, .sgst = 0}},
  };
  for (const Case& c : cases) {
    const GstSplit split = splitGst(c.interState, c.tax);
    EXPECT_EQ(split.cgst, c.expected.cgst) << c.tax;
    EXPECT_EQ(split.igst, c.expected.igst) << c.tax;
    EXPECT_EQ(split.sgst, c.expected.sgst) << c.tax;
  }
}

TEST(GstSplit, TheHalvesAddUpToTheTaxForEveryPaisaAmount) {
  for (int paise = 0; paise <= 5000; ++paise) {
    const double tax = paise / 100.0;
    const GstSplit split = splitGst(false, tax);
    EXPECT_EQ(roundMoney(split.cgst + split.sgst), roundMoney(tax)) << tax;
    const double difference = roundMoney(split.cgst - split.sgst);
    EXPECT_TRUE(difference == 0 || difference == 0.01) << tax << ": " << split.cgst << " / " << split.sgst;
  }
}

}  // namespace
}  // namespace morvado
