// What a receipt says above its grand total, on paper: a discount always
// shows, so the lines add up to the total, and a GST tax invoice always shows
// its tax by rate as the bill stored it, whatever the receipt switches say.
#include "printing/escpos_reader.h"
#include "printing/pdf_reading.h"

#include "domain/stored_bill_lines.h"
#include "features/hardware/data/pdf_receipt_generator.h"
#include "features/hardware/data/raw_receipt_text.h"
#include "features/hardware/data/receipt_amounts.h"
#include "features/hardware/data/receipt_print_preparation.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// The receipt switches a shop profile starts with when nothing is stored:
// neither the price column nor the tax and breakdown lines.
RawReceiptJob bareSwitches(Bill bill, std::vector<BillItem> items) {
  ShopProfile profile;
  profile.shopName = QStringLiteral("Anna's Kitchen");
  profile.taxId = QStringLiteral("33ABCDE1234F1Z7");
  profile.receiptShowPriceColumn = false;
  profile.receiptShowTaxLine = false;
  return RawReceiptJob{.bill = std::move(bill), .items = std::move(items), .profile = profile,
                       .currencySymbol = QStringLiteral("₹"), .format = ReceiptFormatSettings::fromProfile(profile),
                       .footerLines = resolveReceiptFooterLines(profile)};
}

QStringList printedLines(const RawReceiptJob& job) {
  const EscPosReading printed = readEscPos(formatBill(job, std::nullopt));
  EXPECT_TRUE(printed.problems.isEmpty()) << printed.problems.join('\n').toStdString();
  QStringList lines;
  for (const QString& line : printed.texts()) lines << line.simplified();
  return lines;
}

QStringList pdfReceiptLines(const RawReceiptJob& job) {
  return pdfLines(PdfReceiptGenerator::receiptPdf({.bill = job.bill, .items = job.items, .profile = job.profile,
                                                   .currencySymbol = job.currencySymbol, .format = job.format,
                                                   .paperWidthMm = job.paperWidthMm, .footerLines = job.footerLines}));
}

TEST(ReceiptSummary, ADiscountedBillShowsItsDiscountSoTheLinesAddUp) {
  // Lines of 378.00 with 10 % off the bill: 340.20 to pay.
  const RawReceiptJob job = bareSwitches(
      Bill{.id = 8, .billDateTime = QDateTime(QDate(2026, 3, 5), QTime(9, 7)), .totalAmount = 340.2,
           .discountAmount = 37.8, .paymentMode = "Cash", .billNumber = 8},
      {BillItem{.itemName = "Thali", .itemPrice = 189, .quantity = 2, .total = 378}});
  EXPECT_TRUE(linesInOrder(printedLines(job), {"^Thali 2 Rs378.00$", "^Subtotal: Rs378.00$", "^Discount: -Rs37.80$",
                                               "^TOTAL: Rs340.20$"}))
      << printedLines(job).join('\n').toStdString();
  EXPECT_TRUE(linesInOrder(pdfReceiptLines(job), {"^Thali 2 ₹378.00$", "^Subtotal: ₹378.00$", "^Discount: -₹37.80$",
                                                  "^TOTAL: ₹340.20$"}))
      << pdfReceiptLines(job).join('\n').toStdString();
}

TEST(ReceiptSummary, AGstInvoiceAlwaysShowsItsTaxByRate) {
  Bill bill{.id = 9, .billDateTime = QDateTime(QDate(2026, 3, 5), QTime(9, 7)), .totalAmount = 317.5,
            .taxAmount = 27.5, .paymentMode = "UPI", .billNumber = 9, .placeOfSupply = "33",
            .invoiceNo = "INV/2025-26/0009"};
  const std::vector<BillItem> items{
      BillItem{.itemName = "Masala Dosa", .itemPrice = 80, .taxPercent = 5, .quantity = 2, .total = 168},
      BillItem{.itemName = "Filter Coffee", .itemPrice = 30, .taxPercent = 5, .quantity = 1, .total = 31.5},
      BillItem{.itemName = "Gift Box", .itemPrice = 100, .taxPercent = 18, .quantity = 1, .total = 118}};
  RawReceiptJob job = bareSwitches(bill, items);
  const QStringList within{"GSTIN: 33ABCDE1234F1Z7$", "^Subtotal: ₹290.00$", "^CGST @2.5%: ₹4.75$",
                           "^SGST @2.5%: ₹4.75$", "^CGST @9%: ₹9.00$", "^SGST @9%: ₹9.00$", "^TOTAL: ₹317.50$"};
  EXPECT_TRUE(linesInOrder(printedLines(job), {"GSTIN: 33ABCDE1234F1Z7$", "^Subtotal: Rs290.00$",
                                               "^CGST @2.5%: Rs4.75$", "^SGST @2.5%: Rs4.75$", "^CGST @9%: Rs9.00$",
                                               "^SGST @9%: Rs9.00$", "^TOTAL: Rs317.50$"}))
      << printedLines(job).join('\n').toStdString();
  EXPECT_TRUE(linesInOrder(pdfReceiptLines(job), within)) << pdfReceiptLines(job).join('\n').toStdString();
  // Across states: IGST at the whole rate.
  job.bill.placeOfSupply = "29";
  EXPECT_TRUE(linesInOrder(printedLines(job), {"^IGST @5%: Rs9.50$", "^IGST @18%: Rs18.00$", "^TOTAL: Rs317.50$"}))
      << printedLines(job).join('\n').toStdString();
  // A bill that is no GST invoice keeps to the switches.
  job.bill.invoiceNo.reset();
  EXPECT_FALSE(printedLines(job).join('\n').contains("GST @"));
}

// The tax column holds each line's part of the bill's tax, so it adds up to the tax rows below it. Lines of 378.00
// at 5 % and 60.00 at 12 %, prices with the tax inside (18.00 and 6.43), and 43.80 off the bill: the cart stored
// 21.99 of tax, the 2.44 it took off spread over the lines' taxes by largest remainder, 1.80 and 0.64.
TEST(ReceiptSummary, TheTaxColumnOfADiscountedBillAddsUpToItsTaxRows) {
  const Bill bill{.id = 11, .billDateTime = QDateTime(QDate(2026, 3, 5), QTime(9, 7)), .totalAmount = 394.2,
                  .taxAmount = 21.99, .discountAmount = 41.36, .paymentMode = "Cash", .billNumber = 11,
                  .placeOfSupply = "33", .invoiceNo = "INV/2025-26/0011"};
  RawReceiptJob job = bareSwitches(
      bill, {BillItem{.itemName = "Thali", .itemPrice = 189, .taxPercent = 5, .quantity = 2, .total = 378},
             BillItem{.itemName = "Lassi", .itemPrice = 60, .taxPercent = 12, .quantity = 1, .total = 60}});
  job.format.columns.showTax = true;
  const QStringList raw{"^Thali 2 Rs16.20 Rs378.00$", "^Lassi 1 Rs5.79 Rs60.00$", "^Subtotal: Rs413.57$",
                        "^Discount: -Rs41.36$",       "^CGST @2.5%: Rs8.10$",     "^SGST @2.5%: Rs8.10$",
                        "^CGST @6%: Rs2.90$",         "^SGST @6%: Rs2.89$",       "^TOTAL: Rs394.20$"};
  EXPECT_TRUE(linesInOrder(printedLines(job), raw)) << printedLines(job).join('\n').toStdString();
  QStringList pdf = raw;
  pdf.replaceInStrings(QStringLiteral("Rs"), QStringLiteral("₹"));
  EXPECT_TRUE(linesInOrder(pdfReceiptLines(job), pdf)) << pdfReceiptLines(job).join('\n').toStdString();
}

TEST(ReceiptSummary, TheRatesAddUpToTheStoredTaxAfterABillDiscount) {
  // 27.50 of line tax on 317.50, 10.00 off the bill: the cart stored 26.63.
  const Bill bill{.totalAmount = 307.5, .taxAmount = 26.63, .discountAmount = 9.13, .placeOfSupply = "33",
                  .invoiceNo = "INV/2025-26/0010"};
  const std::vector<BillItem> items{
      BillItem{.itemPrice = 80, .taxPercent = 5, .quantity = 2, .total = 168},
      BillItem{.itemPrice = 30, .taxPercent = 5, .quantity = 1, .total = 31.5},
      BillItem{.itemPrice = 100, .taxPercent = 18, .quantity = 1, .total = 118}};
  const BillGstShares gst = storedBillGst(bill, items, gstSupplyOf(bill.placeOfSupply, QStringLiteral("33ABCDE1234F1Z7")));
  Money rates;
  for (const RateGstRow& rate : gst.rates) {
    EXPECT_EQ(rate.cgst + rate.sgst, rate.tax);
    rates += rate.tax;
  }
  EXPECT_EQ(rates, Money::fromPaise(2663));
  EXPECT_EQ(gst.taxable + gst.tax, Money::fromPaise(30750));
}

TEST(ReceiptSummary, TheLineTaxIsTheOneTheLineStored) {
  // 0.5 kg at 10.05 with 5 % on top: 5.03 and 0.25 of tax stored as 5.28.
  const BillItem weighed{.itemPrice = 10.05, .taxPercent = 5, .quantity = 0.5, .total = 5.28};
  EXPECT_EQ(storedLineTax(weighed), Money::fromPaise(25));
  RawReceiptJob job = bareSwitches(Bill{.totalAmount = 5.28, .taxAmount = 0.25, .paymentMode = "Cash"},
                                   {BillItem{.itemName = "Tomato", .itemPrice = 10.05, .taxPercent = 5,
                                             .quantity = 0.5, .total = 5.28}});
  job.format.columns.showTax = true;
  EXPECT_TRUE(linesInOrder(printedLines(job), {"^Tomato 0.5 Rs0.25 Rs5.28$"})) << printedLines(job).join('\n').toStdString();
}

}  // namespace
}  // namespace morvado::testing
