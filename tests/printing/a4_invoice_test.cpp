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
