#include "printing/pdf_reading.h"

#include "core/utils/run_task.h"
#include "features/hardware/data/a4_invoice_pdf.h"

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

Bill invoiceBill(double total) {
  return Bill{.id = 17, .billDateTime = QDateTime(QDate(2025, 3, 5), QTime(9, 7, 30)), .totalAmount = total,
              .taxAmount = 9.5, .paymentMode = QStringLiteral("UPI"), .billNumber = 42};
}

std::vector<BillItem> numberedLines(int count) {
  std::vector<BillItem> items;
  for (int i = 1; i <= count; ++i) {
    items.push_back(BillItem{.id = i, .billId = 17, .itemName = QStringLiteral("Line %1").arg(i), .itemPrice = 12.5,
                             .taxPercent = 0, .quantity = i % 2 == 0 ? 2.5 : 1, .total = i % 2 == 0 ? 31.25 : 12.5});
  }
  return items;
}

ShopProfile shop() {
  ShopProfile profile;
  profile.shopName = QStringLiteral("Anna's Kitchen");
  profile.address = QStringLiteral("12 Gandhi Road, Chennai");
  profile.phone = QStringLiteral("9876543210");
  profile.taxId = QStringLiteral("33abcde1234f1z7");
  return profile;
}

QByteArray invoice(const Bill& bill, const std::vector<BillItem>& items, const ShopProfile& profile) {
  return runTaskToCompletion(InvoicePdfService::buildBillPdf(bill, QStringLiteral("₹"), items, profile));
}

// A GST tax invoice of a registered buyer: two lines at 5 % and one at 18 %, a
// bill discount of 10.00 spread over them, within Tamil Nadu or to Karnataka.
struct GstBill {
  Bill bill;
  std::vector<BillItem> items;
};

GstBill gstBill(const char* placeOfSupply) {
  GstBill gst;
  gst.items = {
      BillItem{.itemName = "Masala Dosa", .itemPrice = 80, .taxPercent = 5, .hsnCode = QStringLiteral("2106"),
               .quantity = 2, .total = 168, .sellUnit = QStringLiteral("NOS")},
      BillItem{.itemName = "Filter Coffee", .itemPrice = 30, .taxPercent = 5, .hsnCode = QStringLiteral("2101"),
               .quantity = 1, .total = 31.5},
      BillItem{.itemName = "Gift Box", .itemPrice = 100, .taxPercent = 18, .hsnCode = QStringLiteral("4819"),
               .quantity = 1, .total = 118, .sellUnit = QStringLiteral("PAC")},
  };
  // 317.50 of lines less 10.00; the tax (9.50 + 18.00 = 27.50) shrinks with the total as the cart stores it.
  gst.bill = Bill{.id = 7, .billDateTime = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 30)), .totalAmount = 307.5,
                  .taxAmount = 26.63, .discountAmount = 9.13, .paymentMode = "Card", .customerName = "Ravi Traders",
                  .billNumber = 12, .customerGstin = "29AABCR1234M1Z5", .placeOfSupply = QString::fromLatin1(placeOfSupply),
                  .invoiceNo = "INV/2025-26/0007", .customerAddress = "4 MG Road, Bengaluru"};
  return gst;
}

TEST(A4Invoice, AGstInvoiceCarriesEveryParticularTheBillHolds) {
  GstBill gst = gstBill("33");
  const QByteArray pdf = invoice(gst.bill, gst.items, shop());
  const QString text = pdfLines(pdf).join('\n');
  EXPECT_TRUE(linesInOrder(pdfLines(pdf), {
      "^Anna's Kitchen$", "^GSTIN: 33abcde1234f1z7$", "^Tax Invoice$", "^Invoice INV/2025-26/0007 2026-03-05 09:07:30$",
      "^Place of supply: Tamil Nadu \\(State code: 33\\)$", "^Reverse charge: No$", "^Bill to$", "^Ravi Traders$",
      "^4 MG Road, Bengaluru$", "^GSTIN: 29AABCR1234M1Z5$",
      "^# Item HSN Qty Price Taxable value CGST SGST Total$",
      // 168.00 less its share 5.29 of the discount is 162.71, of which 7.75 tax. The 5 % lines share their rate's
      // CGST of 4.60 (the odd paisa of 9.20 to CGST) by largest remainder, so the column adds up to it.
      // Each quantity in the unit it was sold in, as the bill stored it; a line stored without one has none.
      "^1 Masala Dosa 2106 2.0 NOS ₹80.00 ₹154.96 ₹3.88 ₹3.87 ₹162.71$", "^@2.5% @2.5%$",
      "^2 Filter Coffee 2101 1.0 ₹30.00 ₹29.06 ₹0.72 ₹0.73 ₹30.51$",
      "^3 Gift Box 4819 1.0 PAC ₹100.00 ₹96.85 ₹8.72 ₹8.71 ₹114.28$", "^@9% @9%$",
      "^Taxable value: ₹280.87$", "^CGST @2.5%: ₹4.60$", "^SGST @2.5%: ₹4.60$", "^CGST @9%: ₹8.72$",
      "^SGST @9%: ₹8.71$", "^Tax: ₹26.63$", "^Discount: -₹9.13$", "^TOTAL: ₹307.50$", "^For Anna's Kitchen$",
      "^Authorised signatory$"}))
      << text.toStdString();
  // Across states the same tax is IGST, at the whole rate.
  gst = gstBill("29");
  const QStringList igst = pdfLines(invoice(gst.bill, gst.items, shop()));
  EXPECT_TRUE(linesInOrder(igst, {"^Place of supply: Karnataka \\(State code: 29\\)$", "IGST Total$",
                                  "^IGST @5%: ₹9.20$", "^IGST @18%: ₹17.43$", "^Tax: ₹26.63$"}))
      << igst.join('\n').toStdString();
}

TEST(A4Invoice, TheLinesTableIsRuledAndAVoidBillSaysSo) {
  GstBill gst = gstBill("33");
  gst.bill.status = "voided";
  const QByteArray pdf = invoice(gst.bill, gst.items, shop());
  EXPECT_TRUE(linesInOrder(pdfLines(pdf), {"^Tax Invoice$", "^\\*\\*\\* VOID \\*\\*\\*$", "^Invoice INV"}));
  // Ruled: a dark line across the table above and below each of its four rows.
  const QImage page = pdfPageImages(pdf, 100).front();
  int ruledRows = 0;
  for (int y = 0; y < page.height(); ++y) {
    int dark = 0;
    for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 128;
    // A rule runs across most of the text width (2 cm margins: 81 % of the page).
    if (dark > page.width() * 3 / 4) ++ruledRows;
  }
  EXPECT_GE(ruledRows, 5) << "the table's rules";
}

TEST(A4Invoice, PrintsHeadingLinesAndTotalsInOrderOnA4) {
  const QByteArray pdf = invoice(invoiceBill(43.75), numberedLines(2), shop());
  EXPECT_TRUE(linesInOrder(pdfLines(pdf), {
      "^Anna's Kitchen$", "^12 Gandhi Road, Chennai$", "^Tel: 9876543210$", "^GSTIN: 33abcde1234f1z7$",
      "^Bill #42 2025-03-05 09:07:30$", "^Payment: UPI$", "^Item Qty Price Total$", "^Line 1 1.0 ₹12.50 ₹12.50$",
      "^Line 2 2.5 ₹12.50 ₹31.25$", "^Tax: ₹9.50$", "^Discount: ₹0.00$", "^TOTAL: ₹43.75$"}));
  const std::vector<QSizeF> pages = pdfPageSizes(pdf);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NEAR(pages[0].width(), 595.28, 0.5);
  EXPECT_NEAR(pages[0].height(), 841.89, 0.5);
}

TEST(A4Invoice, ALongBillRunsOnWithTheHeaderRowOnEveryPage) {
  const QByteArray pdf = invoice(invoiceBill(2187.5), numberedLines(100), ShopProfile{});
  const int pageCount = int(pdfPageSizes(pdf).size());
  ASSERT_GE(pageCount, 2);
  QStringList expected{"^Invoice$"};
  for (int page = 1; page <= pageCount; ++page) {
    const QStringList lines = pdfLines(pdf, page);
    // The table's header row opens every later page it continues on.
    const bool hasRows = std::any_of(lines.begin(), lines.end(), [](const QString& line) { return line.startsWith("Line "); });
    if (page > 1 && hasRows) EXPECT_EQ(lines.value(0), "Item Qty Price Total") << "page " << page;
  }
  for (int i = 1; i <= 100; ++i) expected << QStringLiteral("^Line %1 ").arg(i);
  expected << "^TOTAL: ₹2187.50$";
  EXPECT_TRUE(linesInOrder(pdfLines(pdf), expected));
}

}  // namespace
}  // namespace morvado::testing
