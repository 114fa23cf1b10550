/*
 * Checks the made-up bill that stands in for a real one in the receipt preview. The profile and
 * the options passed in decide its totals and which customer, cashier and table details it
 * carries, and the context lines are read through the same function that builds them for a stored
 * bill.
 */
#include "features/hardware/data/receipt_preview_sample.h"
#include "features/hardware/data/receipt_texts.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

TEST(ReceiptPreviewSample, TaxSwitchDecidesTheTotals) {
  // The totals differ by exactly the tax, 472.50 - 460.00 = 12.50. Of that, 9.50 is on the first
  // line: 5 % on 190.00.
  for (const auto& [taxOn, total, tax, firstLine] :
       {std::tuple{true, 472.5, 12.5, 199.5}, std::tuple{false, 460.0, 0.0, 190.0}}) {
    ShopProfile profile;
    profile.isTaxEnabled = taxOn;
    const ReceiptPreviewSample sample = sampleReceiptBill(profile, {});
    ASSERT_EQ(sample.items.size(), 3u);
    EXPECT_DOUBLE_EQ(sample.bill.totalAmount, total) << taxOn;
    EXPECT_DOUBLE_EQ(sample.bill.taxAmount, tax) << taxOn;
    EXPECT_DOUBLE_EQ(sample.items[0].total, firstLine) << taxOn;
    EXPECT_DOUBLE_EQ(sample.items[2].total, 210) << taxOn;  // rice carries no tax either way
  }
}

TEST(ReceiptPreviewSample, CustomerCashierAndTableFollowTheSettings) {
  ShopProfile profile;
  const ReceiptPreviewSample full =
      sampleReceiptBill(profile, {.staffLoginEnabled = true, .tablesOrOrderTypes = true});
  EXPECT_EQ(full.bill.customerName, QStringLiteral("Sample Customer"));
  EXPECT_EQ(full.bill.customerPhone, QStringLiteral("9876543210"));
  // No signed-in name was given, so the sample's own cashier name is used.
  EXPECT_EQ(receiptContextLines(full.bill), (QStringList{"Table: Table 4 | Dine-in", "Cashier: Asha"}));

  // This one switch takes away both customer fields; the missing table line comes from the options
  // below.
  profile.allowBillModification = false;
  const ReceiptPreviewSample bare = sampleReceiptBill(
      profile, {.staffLoginEnabled = true, .signedInStaffName = QStringLiteral("Ravi"), .tablesOrOrderTypes = false});
  EXPECT_EQ(bare.bill.customerName, std::nullopt);
  EXPECT_EQ(bare.bill.customerPhone, std::nullopt);
  EXPECT_EQ(receiptContextLines(bare.bill), QStringList{"Cashier: Ravi"});
}

}  // namespace
}  // namespace morvado::testing
