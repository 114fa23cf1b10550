// A bill's receipt as ESC/POS text, for the raw print mode: the shop's header
// (with its logo as a bit image when it has one), the bill's number, date and
// context, the item table in the columns the format shows, the totals and the
// footer, laid out in the characters per line of the paper.
//
//   RawReceiptJob job{.bill = bill, .items = lines, .profile = profile, ...};
//   QByteArray bytes = co_await buildRawReceiptBytes(job);
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/utils/task.h"
#include "features/hardware/data/receipt_categories.h"
#include "features/hardware/data/receipt_format_settings.h"
#include "features/settings/data/shop_profile.h"

#include <QByteArray>
#include <QStringList>

#include <optional>
#include <vector>

namespace morvado {

struct RawReceiptJob {
  Bill bill;
  std::vector<BillItem> items;
  ShopProfile profile;
  bool autoCut = true;
  CategoryNameByItemId categoryNameByItemId;
  QString currencySymbol;
  int feedLines = 5;
  ReceiptFormatSettings format;
  int paperWidthMm = 80;
  QStringList footerLines;
  bool symbolOnTotalOnly = false;  // the currency symbol on the grand total only
};

// The receipt with the given logo bytes (none or empty: no logo).
QByteArray formatBill(const RawReceiptJob& job, const std::optional<QByteArray>& logo);
// Encodes the profile's logo first; a logo that cannot be read leaves it out.
Task<QByteArray> buildRawReceiptBytes(RawReceiptJob job);

}  // namespace morvado
