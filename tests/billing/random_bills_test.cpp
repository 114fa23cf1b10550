// Many random bills (seeded, so a failure repeats) through the checkout writer,
// the receipt's amounts and the return service: each adds up to the paisa.
#include "billing/checkout_fixture.h"
#include "core/database/generated/sales_returns_table.h"
#include "features/billing/data/sales_return_service.h"
#include "features/billing/data/stored_bill_lines.h"
#include "features/hardware/data/receipt_amounts.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

#include <random>

namespace morvado::testing {
namespace {

constexpr std::uint32_t kRandomBillsSeed = 20261216;
constexpr int kRandomBills = 120;
const double kTaxRates[] = {0, 5, 12, 18, 28};

class RandomBillsTest : public CheckoutTest {
 protected:
  std::mt19937 random{kRandomBillsSeed};

  std::int64_t below(std::int64_t limit) { return std::uniform_int_distribution<std::int64_t>(0, limit - 1)(random); }

  // A new catalogue item of a random price and rate, sold by the piece or weighed.
  CartItem randomLine(int index) {
    const bool weighed = below(3) == 0;
    const double price = static_cast<double>(1 + below(99999)) / 100;
    const std::int64_t id = addItem(QStringLiteral("Item %1").arg(index), price, 100000,
                                    {.taxPercent = kTaxRates[below(5)],
                                     .priceIncludesTax = below(2) == 0,
                                     .sellUnit = weighed ? QStringLiteral("KGS") : QStringLiteral("NOS")});
    const double quantity = weighed ? static_cast<double>(1 + below(2500)) / 1000 : static_cast<double>(1 + below(5));
    return line(id, quantity);
  }
};

TEST_F(RandomBillsTest, SharesRefundsAndTaxesAddUpToThePaisa) {
  for (int billIndex = 0; billIndex < kRandomBills; ++billIndex) {
    SCOPED_TRACE(::testing::Message() << "bill " << billIndex << " of seed " << kRandomBillsSeed);
    BillingState cart;
    const int lineCount = 1 + static_cast<int>(below(4));
    for (int i = 0; i < lineCount; ++i) cart.items.push_back(randomLine(billIndex * 10 + i));
    if (below(2) == 0) cart.discount = Money::fromPaise(below(cart.itemsTotal().paise() + 1));
    const std::optional<BillWithItems> stored = await(checkOut(cart));
    ASSERT_TRUE(stored);
    const Money paid = Money::fromRupees(stored->bill.totalAmount);
    EXPECT_EQ(paid, cart.total());

    // The bill discount spread over the lines: the shares add up to it, and the taxes to the bill's tax.
    const std::vector<LineCharge> parts = storedLineParts(stored->bill, stored->items);
    Money shares;
    Money partTaxes;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      shares += Money::fromRupees(stored->items[i].total) - parts[i].total;
      partTaxes += parts[i].tax;
    }
    EXPECT_EQ(shares, cart.discount);
    EXPECT_EQ(partTaxes, Money::fromRupees(stored->bill.taxAmount));

    // Printed, stored and summed taxes agree: each line's printed tax is the stored one, the rate rows add up to
    // the bill's tax, and taxable plus tax is what was paid.
    const BillGstShares printed = storedBillGst(stored->bill, stored->items, GstSupply::unknown);
    Money rateTaxes;
    for (const RateGstRow& rate : printed.rates) rateTaxes += rate.tax;
    EXPECT_EQ(rateTaxes, Money::fromRupees(stored->bill.taxAmount));
    EXPECT_EQ(printed.taxable + printed.tax, paid);
    for (const BillItem& line : stored->items) {
      EXPECT_EQ(Money::fromRupees(billItemTax(line)), storedLineTax(line)) << line.itemName.toStdString();
    }

    // A full return refunds exactly what was paid.
    std::vector<SalesReturnLineInput> returned;
    Money refunds;
    for (const BillItem& line : stored->items) {
      const double refund = SalesReturnService::refundForLine(stored->bill, stored->items, line, line.quantity);
      refunds += Money::fromRupees(refund);
      returned.push_back({.itemId = *line.itemId,
                          .itemName = line.itemName,
                          .quantity = line.quantity,
                          .lineTotal = refund,
                          .taxPercent = line.taxPercent});
    }
    EXPECT_EQ(refunds, paid);
    const std::int64_t returnId = await(
        SalesReturnService::submitReturn(db(), std::nullopt, std::move(returned), stored->bill.id, QStringLiteral("Cash")));
    const auto& returns = db()->salesReturns();
    const SalesReturn header = await(db()->select(returns).where(returns.id.equals(returnId)).getSingle());
    EXPECT_EQ(Money::fromRupees(header.refundTotal), paid);
  }
}

// Refunds are checked against what was paid: a return of more is refused and stores nothing.
TEST_F(RandomBillsTest, AReturnNeverRefundsMoreThanThePaidAmount) {
  const std::int64_t pen = addItem(QStringLiteral("Pen"), 3.33, 10);
  const BillWithItems stored = *await(checkOut({.items = {line(pen, 3)}, .discount = rs("0.01")}));
  EXPECT_EQ(Money::fromRupees(stored.bill.totalAmount), rs("9.98"));
  EXPECT_EQ(SalesReturnService::refundForLine(stored.bill, stored.items, stored.items.front(), 3), 9.98);
  try {
    await(SalesReturnService::submitReturn(db(), std::nullopt,
                                           {{.itemId = pen, .itemName = QStringLiteral("Pen"), .quantity = 3,
                                             .lineTotal = 9.99}},
                                           stored.bill.id, QStringLiteral("Cash")));
    ADD_FAILURE() << "a refund above the paid amount was stored";
  } catch (const SalesReturnRefused& refused) {
    EXPECT_STREQ(refused.what(), "The refund of ₹9.99 is more than the ₹9.98 paid for this bill");
  }
  EXPECT_EQ(count("sales_returns"), 0);
  EXPECT_EQ(item(pen).stockQty, 7);
}

}  // namespace
}  // namespace morvado::testing
