/*
 * Makes up a small bill for previews, with amounts that agree with each other. Lines are priced
 * first, and the bill's total and tax are then summed from them, so changing a sample line needs
 * no change to the totals. The profile and context decide which optional details are filled in.
 */
#include "features/hardware/data/receipt_preview_sample.h"

#include "core/utils/money.h"

namespace morvado {

namespace {

constexpr std::int64_t kSampleBillId = 1042;

BillItem sampleLine(std::int64_t id, const char* name, double price, double quantity, double taxPercent) {
  // Prices exclude tax: 95 x 2 is 190 net, and 5 percent brings the line to 199.50.
  const double net = price * quantity;
  return BillItem{.id = id, .billId = kSampleBillId, .itemName = QString::fromUtf8(name), .itemPrice = price,
                  .taxPercent = taxPercent, .quantity = quantity, .total = roundMoney(net + net * taxPercent / 100)};
}

}  // namespace

ReceiptPreviewSample sampleReceiptBill(const ShopProfile& profile, const SampleReceiptContext& context) {
  const double tax = profile.isTaxEnabled ? 5 : 0;
  ReceiptPreviewSample sample{.items = {sampleLine(1, "Masala Dosa (+Extra ghee)", 95, 2, tax),
                                        sampleLine(2, "Filter Coffee", 30, 2, tax),
                                        sampleLine(3, "Basmati Rice", 140, 1.5, 0)}};
  double total = 0;
  double taxAmount = 0;
  for (const BillItem& line : sample.items) {
    total += line.total;
    // Tax is what the line total holds above its net price. With tax on, the lines give 9.50, 3
    // and 0, so the bill shows 12.50 tax in a total of 472.50.
    taxAmount += line.total - line.itemPrice * line.quantity;
  }
  Bill& bill = sample.bill;
  bill.id = kSampleBillId;
  bill.billNumber = 42;
  bill.billDateTime = context.now;
  bill.totalAmount = roundMoney(total);
  bill.taxAmount = roundMoney(taxAmount);
  bill.paymentMode = QStringLiteral("UPI");
  if (profile.allowBillModification) {
    bill.customerName = QStringLiteral("Sample Customer");
    bill.customerPhone = QStringLiteral("9876543210");
  }
  if (context.staffLoginEnabled) bill.staffName = context.signedInStaffName.value_or(QStringLiteral("Asha"));
  if (context.tablesOrOrderTypes) {
    bill.orderType = QStringLiteral("dine_in");
    bill.tableLabel = QStringLiteral("Table 4");
  }
  return sample;
}

}  // namespace morvado
