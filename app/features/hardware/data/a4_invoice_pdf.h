// A saved bill as an A4 invoice: the shop's heading and contact lines, the
// bill's label, date and payment, a bordered table of its lines that runs over
// as many pages as it needs (its header row again on each), and the tax,
// discount and total at the right. The writer's default font; no receipt
// settings apply. A voided bill says VOID under the heading.
//
// A GST invoice (a bill stored with an invoice number) is a tax invoice with
// every particular of GST Rule 46 that the bill holds: the title "Tax Invoice",
// the supplier's GSTIN, the invoice number and date, the buyer's name, address
// and GSTIN, the place of supply with the state's name and code, reverse
// charge, per line the HSN code, the quantity in its unit as sold, taxable
// value and the rate and amount of CGST and SGST (or IGST), the tax by rate,
// and the supplier's signature line. Its
// amounts come from the stored bill in paise (storedBillGst): each column adds
// up to its tax lines, and those to the stored tax and total.
//
//   QByteArray pdf = co_await InvoicePdfService::buildBillPdf(bill, "₹", lines, profile);
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/utils/task.h"
#include "features/settings/data/shop_profile.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace morvado {

class InvoicePdfService {
 public:
  // Laid out and written off the UI thread.
  static Task<QByteArray> buildBillPdf(Bill bill, QString currencySymbol, std::vector<BillItem> items,
                                       ShopProfile profile);
  static QByteArray billPdf(const Bill& bill, const QString& currencySymbol, const std::vector<BillItem>& items,
                            const ShopProfile& profile);
};

}  // namespace morvado
