// A saved bill as a plain A4 invoice: the shop's heading and contact lines,
// the bill's label, date and payment, a bordered table of its lines that runs
// over as many pages as it needs (its header row again on each), and the tax,
// discount and total at the right. The writer's default font; no receipt
// settings apply.
//
//   QByteArray pdf = co_await InvoicePdfService::buildBillPdf(bill, "₹", lines, profile);
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/utils/task.h"
#include "features/settings/data/shop_profile.h"

#include <QByteArray>
#include <QString>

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
