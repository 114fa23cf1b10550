// What a caller gathers before it prints or shares a bill: the receipt format
// of the shop profile, the category of each line when receipts are printed
// category-wise, and the two footer lines.
//
//   PreparedReceiptPrint prepared = co_await prepareReceiptPrint(db, profile, items);
//   QStringList footer = resolveReceiptFooterLines(profile);
#pragma once

#include "features/hardware/data/receipt_categories.h"
#include "features/hardware/data/receipt_format_settings.h"
#include "features/settings/data/shop_profile.h"

#include <QStringList>

namespace morvado {

struct PreparedReceiptPrint {
  CategoryNameByItemId categoryNameByItemId;  // empty unless category-wise
  ReceiptFormatSettings format;
};

// Reads the database only for category-wise receipts; its errors reach the caller.
Task<PreparedReceiptPrint> prepareReceiptPrint(std::shared_ptr<AppDatabase> db, ShopProfile profile,
                                               std::vector<BillItem> items);

// Exactly two lines, each trimmed; a blank one takes its standard text.
QStringList resolveReceiptFooterLines(const ShopProfile& profile);

}  // namespace morvado
