// Many random bills (seeded, so a failure repeats) over three months, sold within the shop's state, to buyers of
// other states and with no place of supply, through the checkout writer, the receipt, the A4 tax invoice, the return
// service (whole and partial returns, some in the month after the sale, some bills never returned) and each month's
// GST return. Every paper adds up to the paisa, and each month's GSTR-3B is the exact sum of its lines, worked out
// here in whole numbers and rounded once.
#include "billing/checkout_fixture.h"
#include "billing/valid_gstin.h"
#include "core/database/generated/sales_returns_table.h"
#include "domain/stored_bill_lines.h"
#include "features/billing/data/sales_return_service.h"
#include "features/gst/data/gst_returns.h"
#include "features/hardware/data/a4_invoice_pdf.h"
#include "features/hardware/data/raw_receipt_text.h"
#include "features/hardware/data/receipt_format_settings.h"
#include "printing/escpos_reader.h"
#include "printing/pdf_reading.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <array>
#include <map>
#include <random>

namespace morvado::testing {
namespace {

constexpr std::uint32_t kRandomBillsSeed = 20261216;
constexpr int kMonths = 3;
constexpr int kBillsPerMonth = 30;
const QDate kFirstMonth(2026, 4, 1);
const std::int64_t kTaxPercents[] = {0, 5, 12, 18, 28};
const QString kShopState = QStringLiteral("33");
const QString kShopGstin = gstinOf(QStringLiteral("33AABCS1234F1Z"));
const QString kLocalBuyer = gstinOf(QStringLiteral("33AAACR5055K1Z"));
const QString kOtherStateBuyer = gstinOf(QStringLiteral("29AAGCB7383J1Z"));

// A sum of fractions of a paisa, exact enough to round once: each term floored to 10^-27 of a paisa, with a count of
// the terms that went on further, so the true sum lies between the kept parts and the kept parts plus that count.
class ExactPaise {
 public:
  // numerator / denominator paise; the denominator above 0.
  void add(__int128 numerator, __int128 denominator) {
    __int128 whole = numerator / denominator;
    __int128 rest = numerator % denominator;
    if (rest < 0) {
      --whole;
      rest += denominator;
    }
    __int128 fraction = 0;
    for (int step = 0; step < 3; ++step) {
      rest *= kBillion;
      fraction = fraction * kBillion + rest / denominator;
      rest %= denominator;
    }
    parts_ += whole * kPartsPerPaisa + fraction;
    if (rest != 0) ++inexact_;
  }

  // The sum over `divisor` (2 for each half of a tax within the state), rounded once, halves away from zero.
  Money rounded(int divisor = 1) const {
    const __int128 unit = kPartsPerPaisa * divisor;
    const auto round = [unit](__int128 parts) {
      return parts >= 0 ? (2 * parts + unit) / (2 * unit) : -((-2 * parts + unit) / (2 * unit));
    };
    const __int128 low = round(parts_);
    EXPECT_EQ(static_cast<std::int64_t>(low), static_cast<std::int64_t>(round(parts_ + inexact_)))
        << "a sum too close to a half paisa to round here";
    return Money::fromPaise(static_cast<std::int64_t>(low));
  }

 private:
  static constexpr __int128 kBillion = 1'000'000'000;
  static constexpr __int128 kPartsPerPaisa = kBillion * kBillion * kBillion;
  __int128 parts_ = 0;
  __int128 inexact_ = 0;
};

// A month's GSTR-3B 3.1(a) worked out from the stored lines: taxable value, tax within the state, tax between states.
struct MonthSums {
  ExactPaise taxable;
  ExactPaise withinState;
  ExactPaise interState;

  // `value` paise x numerator / denominator of a line at `percent`, a credit note's taken off.
  void addLine(bool interStateSupply, std::int64_t percent, __int128 numerator, __int128 denominator) {
    if (percent <= 0) return;
    taxable.add(numerator * 100, denominator * (100 + percent));
    (interStateSupply ? interState : withinState).add(numerator * percent, denominator * (100 + percent));
  }
};

std::vector<Money> amountsOf(const QString& line) {
  static const QRegularExpression amount(QStringLiteral("(?:₹|Rs)(-?[0-9]+\\.[0-9]{2})"));
  std::vector<Money> amounts;
  for (const QRegularExpressionMatch& match : amount.globalMatch(line)) {
    amounts.push_back(rs(match.captured(1).toStdString()));
  }
  return amounts;
}

// What an A4 tax invoice printed: its lines' columns added up, and its tax lines. Within the state each line has a
// CGST and an SGST column; between states one IGST column, with no place of supply one GST column.
struct InvoiceSums {
  std::size_t taxColumnCount = 0;
  Money taxableColumn;
  std::array<Money, 2> taxColumns;
  Money totalColumn;
  Money taxableLine;
  std::array<Money, 2> rateLines;  // CGST, SGST; IGST or GST
  Money taxLine;
  Money totalLine;
};

InvoiceSums invoiceSums(const QStringList& lines) {
  static const QRegularExpression row(QStringLiteral("^[0-9]+ Item "));
  InvoiceSums sums;
  for (const QString& line : lines) {
    const std::vector<Money> amounts = amountsOf(line);
    if (amounts.empty()) continue;
    // A line of the table: price, taxable value, its one or two taxes, and total.
    if (row.match(line).hasMatch() && amounts.size() >= 4) {
      sums.taxColumnCount = amounts.size() - 3;
      sums.taxableColumn += amounts[1];
      for (std::size_t k = 0; k < sums.taxColumnCount && k < 2; ++k) sums.taxColumns[k] += amounts[2 + k];
      sums.totalColumn += amounts.back();
    } else if (line.startsWith(QStringLiteral("Taxable value: "))) {
      sums.taxableLine += amounts[0];
    } else if (line.startsWith(QStringLiteral("CGST @")) || line.startsWith(QStringLiteral("IGST @")) ||
               line.startsWith(QStringLiteral("GST @"))) {
      sums.rateLines[0] += amounts[0];
    } else if (line.startsWith(QStringLiteral("SGST @"))) {
      sums.rateLines[1] += amounts[0];
    } else if (line.startsWith(QStringLiteral("Tax: "))) {
      sums.taxLine += amounts[0];
    } else if (line.startsWith(QStringLiteral("TOTAL: "))) {
      sums.totalLine += amounts[0];
    }
  }
  return sums;
}

// What a receipt with the tax column printed: the column added up, and its tax rows.
struct ReceiptSums {
  Money taxColumn;
  Money taxRows;
};

ReceiptSums receiptSums(const QByteArray& bytes) {
  static const QRegularExpression row(QStringLiteral("^Item [0-9]+ [0-9.]+ Rs"));
  static const QRegularExpression taxRow(QStringLiteral("^[CSI]?GST @[0-9.]+%: Rs"));
  const EscPosReading printed = readEscPos(bytes);
  EXPECT_TRUE(printed.problems.isEmpty()) << printed.problems.join('\n').toStdString();
  ReceiptSums sums;
  for (const QString& text : printed.texts()) {
    const QString line = text.simplified();
    const std::vector<Money> amounts = amountsOf(line);
    if (row.match(line).hasMatch() && amounts.size() == 2) sums.taxColumn += amounts[0];
    if (taxRow.match(line).hasMatch()) sums.taxRows += amounts[0];
  }
  return sums;
}

enum class Supply { local, localBuyer, otherStateBuyer, otherStateWalkIn, noPlace };

class RandomBillsTest : public CheckoutTest {
 protected:
  std::mt19937 random{kRandomBillsSeed};
  std::int64_t meera =
      addCustomer(QStringLiteral("Meera"), QStringLiteral("98450 67890"), {.stateCode = QStringLiteral("29")});

  std::int64_t below(std::int64_t limit) { return std::uniform_int_distribution<std::int64_t>(0, limit - 1)(random); }

  // A new catalogue item of a random price and rate, sold by the piece or weighed.
  CartItem randomLine(int index) {
    const bool weighed = below(3) == 0;
    const double price = static_cast<double>(1 + below(99999)) / 100;
    const std::int64_t id = addItem(QStringLiteral("Item %1").arg(index), price, 100000,
                                    {.taxPercent = static_cast<double>(kTaxPercents[below(5)]),
                                     .priceIncludesTax = below(2) == 0,
                                     .sellUnit = weighed ? QStringLiteral("KGS") : QStringLiteral("NOS")});
    const double quantity = weighed ? static_cast<double>(1 + below(2500)) / 1000 : static_cast<double>(1 + below(5));
    return line(id, quantity);
  }

  // A tax invoice: to a walk-in of the shop's state, a registered buyer of it or of another state, a walk-in of
  // another state, or with no place of supply (no shop GSTIN at the counter).
  CheckoutFields fieldsFor(Supply supply) const {
    CheckoutFields fields{.paymentMode = "Cash", .gst = {.invoicingEnabled = true, .shopGstin = kShopGstin}};
    if (supply == Supply::localBuyer) fields.customerGstin = kLocalBuyer;
    if (supply == Supply::otherStateBuyer) fields.customerGstin = kOtherStateBuyer;
    if (supply == Supply::otherStateWalkIn) fields.customerId = meera;
    if (supply == Supply::noPlace) fields.gst.shopGstin = std::nullopt;
    return fields;
  }

  static RawReceiptJob receiptJob(const BillWithItems& stored, const ShopProfile& shop) {
    return RawReceiptJob{.bill = stored.bill, .items = stored.items, .profile = shop,
                         .currencySymbol = QStringLiteral("₹"), .format = ReceiptFormatSettings::fromProfile(shop)};
  }

  void dateReturn(std::int64_t returnId, const QDateTime& when) {
    const auto& returns = db()->salesReturns();
    await(db()->update(returns, SalesReturnsCompanion{.returnDateTime = when}, returns.id.equals(returnId)));
  }
};

TEST_F(RandomBillsTest, SharesRefundsInvoicesAndReturnsAddUpToThePaisa) {
  ShopProfile shop;
  shop.shopName = QStringLiteral("Random Stores");
  shop.taxId = kShopGstin;
  shop.receiptShowPriceColumn = false;
  shop.receiptShowTaxColumn = true;
  std::map<int, MonthSums> months;  // by month of the year
  for (int billIndex = 0; billIndex < kMonths * kBillsPerMonth; ++billIndex) {
    SCOPED_TRACE(::testing::Message() << "bill " << billIndex << " of seed " << kRandomBillsSeed);
    const QDateTime soldAt = QDateTime(kFirstMonth.addMonths(billIndex / kBillsPerMonth), QTime(9, 0))
                                 .addSecs(3600LL * 20 * (billIndex % kBillsPerMonth));
    clock->setNow(soldAt);
    BillingState cart;
    const int lineCount = 1 + static_cast<int>(below(4));
    for (int i = 0; i < lineCount; ++i) cart.items.push_back(randomLine(billIndex * 10 + i));
    if (below(2) == 0) cart.discount = Money::fromPaise(below(cart.itemsTotal().paise() + 1));
    const auto supply = static_cast<Supply>(below(5));
    const std::optional<BillWithItems> stored = await(checkOut(cart, fieldsFor(supply)));
    ASSERT_TRUE(stored);
    const Bill& bill = stored->bill;
    const Money paid = Money::fromRupees(bill.totalAmount);
    const Money billTax = Money::fromRupees(bill.taxAmount);
    EXPECT_EQ(paid, cart.total());

    // The bill discount spread over the lines: the shares add up to it, and their taxes to the bill's tax.
    const BillGstShares shares = storedBillGst(bill, stored->items, GstSupply::unknown);
    Money spread;
    Money shareTaxes;
    for (std::size_t i = 0; i < shares.lines.size(); ++i) {
      spread += Money::fromRupees(stored->items[i].total) - shares.lines[i].total;
      shareTaxes += shares.lines[i].tax;
      EXPECT_EQ(storedLineTax(stored->items[i]), cart.items[i].itemTax()) << stored->items[i].itemName.toStdString();
    }
    EXPECT_EQ(spread, cart.discount);
    EXPECT_EQ(shareTaxes, billTax);

    // The A4 tax invoice: each column adds up to its tax lines, and those to the bill.
    const InvoiceSums printed =
        invoiceSums(pdfLines(InvoicePdfService::billPdf(bill, QStringLiteral("₹"), stored->items, shop)));
    const bool interState = bill.placeOfSupply.value_or(kShopState) != kShopState;
    EXPECT_EQ(printed.taxColumnCount, supply == Supply::noPlace || interState ? 1u : 2u);
    EXPECT_EQ(printed.taxColumns, printed.rateLines);
    EXPECT_EQ(printed.taxableColumn, printed.taxableLine);
    EXPECT_EQ(printed.totalColumn, printed.totalLine);
    EXPECT_EQ(printed.rateLines[0] + printed.rateLines[1], printed.taxLine);
    EXPECT_EQ(printed.taxLine, billTax);
    EXPECT_EQ(printed.taxableLine + printed.taxLine, paid);

    // The receipt's tax column adds up to its tax rows, the bill's tax.
    const ReceiptSums receipt = receiptSums(formatBill(receiptJob(*stored, shop), std::nullopt));
    EXPECT_EQ(receipt.taxColumn, billTax);
    EXPECT_EQ(receipt.taxRows, billTax);

    // The month's return takes each line as its total scaled to the bill's.
    Money linesSum;
    for (const BillItem& line : stored->items) linesSum += Money::fromRupees(line.total);
    for (const BillItem& line : stored->items) {
      months[soldAt.date().month()].addLine(interState, std::llround(line.taxPercent),
                                            static_cast<__int128>(Money::fromRupees(line.total).paise()) * paid.paise(),
                                            linesSum.paise());
    }

    // Kept, returned whole, or in part; in the month of the sale or the next.
    const std::int64_t kind = below(4);
    if (kind == 0) continue;
    const bool whole = kind < 3;
    std::vector<SalesReturnLineInput> returned;
    Money refunds;
    ExactPaise taxBack;
    for (std::size_t i = 0; i < stored->items.size(); ++i) {
      const BillItem& line = stored->items[i];
      if (!whole && below(2) == 0 && !(returned.empty() && i + 1 == stored->items.size())) continue;
      const std::int64_t sold = std::llround(line.quantity * 1000);
      const bool weighed = sold % 1000 != 0;
      const std::int64_t back = whole ? sold : weighed ? 1 + below(sold) : 1000 * (1 + below(sold / 1000));
      const double refund = SalesReturnService::refundForLine(bill, stored->items, line, back / 1000.0);
      refunds += Money::fromRupees(refund);
      taxBack.add(static_cast<__int128>(shares.lines[i].tax.paise()) * back, sold);
      returned.push_back({.itemId = *line.itemId,
                          .billLineId = line.id,
                          .itemName = line.itemName,
                          .quantity = back / 1000.0,
                          .lineTotal = refund,
                          .taxPercent = line.taxPercent});
    }
    if (whole) EXPECT_EQ(refunds, paid);
    EXPECT_LE(refunds, paid);
    const std::int64_t returnId = await(
        SalesReturnService::submitReturn(db(), std::nullopt, returned, bill.id, QStringLiteral("Cash")));
    const bool nextMonth = kind == 2 || (kind == 3 && below(2) == 0);
    const QDateTime returnedAt = soldAt.addDays(nextMonth ? 31 : 0).addSecs(3600);
    dateReturn(returnId, returnedAt);
    const auto& returns = db()->salesReturns();
    const SalesReturn header = await(db()->select(returns).where(returns.id.equals(returnId)).getSingle());
    EXPECT_EQ(Money::fromRupees(header.refundTotal), refunds);
    // Each returned line's share of the bill's tax in proportion to the quantity, added up and rounded once; a
    // whole return takes back exactly the bill's tax.
    EXPECT_EQ(Money::fromRupees(header.refundTax), taxBack.rounded());
    if (whole) EXPECT_EQ(Money::fromRupees(header.refundTax), billTax);
    for (const SalesReturnLineInput& line : returned) {
      months[returnedAt.date().month()].addLine(interState, std::llround(line.taxPercent),
                                                -Money::fromRupees(line.lineTotal).paise(), 1);
    }
  }

  // Each month's GSTR-3B, sales less credit notes: the exact sums, each figure rounded once, State tax equal to
  // Central tax.
  for (const auto& [month, sums] : months) {
    SCOPED_TRACE(::testing::Message() << "month " << month);
    const GstReturnData data =
        await(GstReturns::compute(*db(), ReportRange::month(kFirstMonth.year(), month), kShopGstin, std::nullopt));
    EXPECT_EQ(data.invoiceCount, month < kFirstMonth.month() + kMonths ? kBillsPerMonth : 0);
    EXPECT_EQ(data.totals.taxable(), sums.taxable.rounded());
    EXPECT_EQ(data.totals.igst(), sums.interState.rounded());
    EXPECT_EQ(data.totals.cgst(), sums.withinState.rounded(2));
    EXPECT_EQ(data.totals.sgst(), data.totals.cgst());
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
