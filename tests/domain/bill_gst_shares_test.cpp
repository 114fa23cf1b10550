#include "domain/bill_gst_shares.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

namespace morvado {
namespace {

StoredLine stored(const char* price, std::int64_t thousandths, std::int64_t rateBasisPoints, const char* total) {
  return {.pricing = {.unitPrice = rs(price),
                      .quantity = Quantity::fromThousandths(thousandths),
                      .taxRate = Percent::fromBasisPoints(rateBasisPoints)},
          .total = rs(total)};
}

// Three lines at 5 % each hold 1.01 of tax: halved line by line, the CGST column would add up to 1.53, while the
// rate's 3.03 gives CGST its odd paisa once, 1.52. The lines share the rate's CGST, so every column adds up.
TEST(BillGstShares, TheLinesShareTheirRatesCentralTaxSoTheColumnsAddUp) {
  const std::vector<StoredLine> lines{stored("21.21", 1000, 500, "21.21"), stored("21.21", 1000, 500, "21.21"),
                                      stored("21.21", 1000, 500, "21.21"), stored("10", 1000, 1800, "11.80")};
  const BillGstShares gst = billGstShares(lines, rs("75.43"), rs("4.83"), GstSupply::intraState);
  ASSERT_EQ(gst.rates.size(), 2u);
  EXPECT_EQ(gst.rates[0].tax, rs("3.03"));
  EXPECT_EQ(gst.rates[0].cgst, rs("1.52"));
  EXPECT_EQ(gst.rates[0].sgst, rs("1.51"));
  EXPECT_EQ(gst.rates[1].cgst, rs("0.90"));
  Money cgst;
  Money sgst;
  Money taxable;
  for (const LineGstShare& line : gst.lines) {
    EXPECT_EQ(line.cgst + line.sgst, line.tax);
    EXPECT_EQ(line.taxable + line.tax, line.total);
    cgst += line.cgst;
    sgst += line.sgst;
    taxable += line.taxable;
  }
  EXPECT_EQ(cgst, gst.rates[0].cgst + gst.rates[1].cgst);
  EXPECT_EQ(sgst, gst.rates[0].sgst + gst.rates[1].sgst);
  EXPECT_EQ(taxable, gst.taxable);
  EXPECT_EQ(gst.taxable + gst.tax, gst.total);
}

// 0.14 at 12 % inside holds exactly 0.015 of tax: the tax rounds once, half away from zero, to 0.02, as the cart
// priced it, not 0.14 less its taxable value rounded up (0.01). Between states it is all IGST.
TEST(BillGstShares, AnExactHalfOfAPaisaRoundsAsTheCartRoundedIt) {
  const std::vector<StoredLine> lines{stored("0.14", 1000, 1200, "0.14")};
  const BillGstShares gst = billGstShares(lines, rs("0.14"), rs("0.02"), GstSupply::interState);
  EXPECT_EQ(gst.lines[0].tax, rs("0.02"));
  EXPECT_EQ(gst.lines[0].igst, rs("0.02"));
  EXPECT_EQ(gst.lines[0].cgst, Money());
  EXPECT_EQ(gst.rates[0].igst, rs("0.02"));
}

TEST(BillGstShares, TheSupplyIsKnownOnlyWithAShopGstinAndAPlaceOfSupply) {
  const QString shop = QStringLiteral("33ABCDE1234F1Z7");
  EXPECT_EQ(gstSupplyOf(QStringLiteral("33"), shop), GstSupply::intraState);
  EXPECT_EQ(gstSupplyOf(QStringLiteral("29"), shop), GstSupply::interState);
  EXPECT_EQ(gstSupplyOf(std::nullopt, shop), GstSupply::unknown);
  EXPECT_EQ(gstSupplyOf(QStringLiteral("33"), QStringLiteral("33ABC")), GstSupply::unknown);
}

}  // namespace
}  // namespace morvado
