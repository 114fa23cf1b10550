// A bill fixture of posctl's receipt commands read into the rows and the
// profile they stand for; its form is at the top of receipt_commands.h.
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "features/hardware/data/receipt_categories.h"
#include "features/settings/data/shop_profile.h"

#include <QString>

#include <stdexcept>
#include <vector>

namespace posctl {

class BillFixtureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct BillFixture {
  morvado::Bill bill;
  std::vector<morvado::BillItem> items;
  morvado::ShopProfile shop;
  morvado::CategoryNameByItemId categories;
  QString currencySymbol;
  bool symbolOnTotalOnly = false;
};

// Throws BillFixtureError naming the file and what is wrong. A relative logo
// path is taken from the fixture's folder.
BillFixture readBillFixture(const QString& path);

}  // namespace posctl
