// Many random bills (seeded, so a failure repeats) through the checkout writer, the receipt's amounts, the A4 tax
// invoice, the return service and the month's GST return: each adds up to the paisa.
#include "billing/checkout_fixture.h"
#include "billing/valid_gstin.h"
#include "core/database/generated/sales_returns_table.h"
#include "features/billing/data/sales_return_service.h"
#include "features/billing/data/stored_bill_lines.h"
#include "features/gst/data/gst_returns.h"
#include "features/hardware/data/a4_invoice_pdf.h"
#include "features/hardware/data/receipt_amounts.h"
#include "printing/pdf_reading.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <random>

namespace morvado::testing {
namespace {

constexpr std::uint32_t kRandomBillsSeed = 20261216;
constexpr int kRandomBills = 120;
// Every so many bills the A4 invoice is drawn and read back: a PDF each would cost more than the rest together.
constexpr int kInvoiceEvery = 4;
const double kTaxRates[] = {0, 5, 12, 18, 28};
const QString kShopGstin = gstinOf(QStringLiteral("33AABCS1234F1Z"));

// The amounts an A4 tax invoice printed: the lines' columns added up, and its tax lines.
struct InvoiceSums {
  Money taxableColumn;
  Money cgstColumn;
  Money sgstColumn;
  Money totalColumn;
  Money taxableLine;
  Money cgstLines;
  Money sgstLines;
  Money taxLine;
  Money totalLine;
};

InvoiceSums invoiceSums(const QStringList& lines) {
  static const QRegularExpression amount(QStringLiteral("₹(-?[0-9]+\\.[0-9]{2})"));
  static const QRegularExpression row(QStringLiteral("^[0-9]+ "));
  const auto money = [](const QRegularExpressionMatch& match) { return *Money::parse(match.captured(1).toStdString()); };
  InvoiceSums sums;
  for (const QString& line : lines) {
    std::vector<Money> amounts;
    for (const QRegularExpressionMatch& match : amount.globalMatch(line)) amounts.push_back(money(match));
    if (amounts.empty()) continue;
    // A line of the table: price, taxable value, CGST, SGST and total.
    if (row.match(line).hasMatch() && amounts.size() == 5) {
      sums.taxableColumn += amounts[1];
      sums.cgstColumn += amounts[2];
      sums.sgstColumn += amounts[3];
      sums.totalColumn += amounts[4];
    } else if (line.startsWith(QStringLiteral("Taxable value: "))) {
      sums.taxableLine += amounts[0];
    } else if (line.startsWith(QStringLiteral("CGST @"))) {
      sums.cgstLines += amounts[0];
    } else if (line.startsWith(QStringLiteral("SGST @"))) {
      sums.sgstLines += amounts[0];
    } else if (line.startsWith(QStringLiteral("Tax: "))) {
      sums.taxLine += amounts[0];
    } else if (line.startsWith(QStringLiteral("TOTAL: "))) {
      sums.totalLine += amounts[0];
    }
  }
  return sums;
}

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

  // A tax invoice of the shop's own state.
  CheckoutFields gstFields() {
    return {.paymentMode = "Cash", .gst = {.invoicingEnabled = true, .shopGstin = kShopGstin}};
  }
};

TEST_F(RandomBillsTest, SharesRefundsInvoicesAndReturnsAddUpToThePaisa) {
  ShopProfile shop;
  shop.shopName = QStringLiteral("Random Stores");
  shop.taxId = kShopGstin;
  for (int billIndex = 0; billIndex < kRandomBills; ++billIndex) {
    SCOPED_TRACE(::testing::Message() << "bill " << billIndex << " of seed " << kRandomBillsSeed);
    BillingState cart;
    const int lineCount = 1 + static_cast<int>(below(4));
    for (int i = 0; i < lineCount; ++i) cart.items.push_back(randomLine(billIndex * 10 + i));
    if (below(2) == 0) cart.discount = Money::fromPaise(below(cart.itemsTotal().paise() + 1));
    const std::optional<BillWithItems> stored = await(checkOut(cart, gstFields()));
    ASSERT_TRUE(stored);
    const Money paid = Money::fromRupees(stored->bill.totalAmount);
    const Money billTax = Money::fromRupees(stored->bill.taxAmount);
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
    EXPECT_EQ(partTaxes, billTax);
    // Each line's printed tax is the one it was priced with.
    for (std::size_t i = 0; i < stored->items.size(); ++i) {
      EXPECT_EQ(Money::fromRupees(billItemTax(stored->items[i])), cart.items[i].itemTax())
          << stored->items[i].itemName.toStdString();
    }

    // The A4 tax invoice: each column adds up to its tax lines, and those to the bill.
    if (billIndex % kInvoiceEvery == 0) {
      const InvoiceSums printed =
          invoiceSums(pdfLines(InvoicePdfService::billPdf(stored->bill, QStringLiteral("₹"), stored->items, shop)));
      EXPECT_EQ(printed.cgstColumn, printed.cgstLines);
      EXPECT_EQ(printed.sgstColumn, printed.sgstLines);
      EXPECT_EQ(printed.taxableColumn, printed.taxableLine);
      EXPECT_EQ(printed.totalColumn, printed.totalLine);
      EXPECT_EQ(printed.cgstLines + printed.sgstLines, printed.taxLine);
      EXPECT_EQ(printed.taxLine, billTax);
      EXPECT_EQ(printed.taxableLine + printed.taxLine, paid);
    }

    // A full return refunds exactly what was paid and takes back exactly the bill's tax.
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
    EXPECT_EQ(Money::fromRupees(header.refundTax), billTax);
  }

  // The month's return, sales and credit notes alike: State tax equals Central tax in every figure it shows.
  const QDate day = clock->now().date();
  const GstReturnData month =
      await(GstReturns::compute(*db(), ReportRange::month(day.year(), day.month()), kShopGstin, std::nullopt));
  EXPECT_EQ(month.invoiceCount, kRandomBills);
  EXPECT_EQ(month.totals.cgst(), month.totals.sgst());
  for (const GstB2csGroup& group : month.b2cs) EXPECT_EQ(group.amounts.cgst(), group.amounts.sgst());
  for (const GstHsnRow& row : month.hsnB2c) EXPECT_EQ(row.amounts.cgst(), row.amounts.sgst()) << row.hsn.toStdString();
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
