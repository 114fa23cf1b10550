// The sample bill of the receipt previews, built in memory and never stored:
// three lines (tax on the first two when the shop charges tax), the customer
// when bills may be changed, the cashier when staff log in, the table and
// order type when the shop uses them.
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "features/settings/data/shop_profile.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace morvado {

struct ReceiptPreviewSample {
  Bill bill;
  std::vector<BillItem> items;
};

struct SampleReceiptContext {
  bool staffLoginEnabled = false;
  std::optional<QString> signedInStaffName;  // "Asha" stands in when nobody is signed in
  bool tablesOrOrderTypes = false;           // order types enabled or table management visible
  QDateTime now;
};

ReceiptPreviewSample sampleReceiptBill(const ShopProfile& profile, const SampleReceiptContext& context);

}  // namespace morvado
