// A stored bill described as JSON for posctl's receipt commands and their
// tests, with the rows' and the shop profile's own field names:
//
//   {"bill": {"id": 17, "billDateTime": "2025-03-05T09:07:00", "totalAmount": 262.5, "taxAmount": 12.5,
//             "paymentMode": "Cash", "billNumber": 42, "status": "voided", "tableLabel": "T4", ...},
//    "items": [{"id": 1, "billId": 17, "itemId": 3, "itemName": "Masala Dosa", "itemPrice": 80,
//               "taxPercent": 5, "quantity": 2, "total": 168, "hsnCode": "2106"}],
//    "shop": {"shopName": "Anna's Kitchen", "taxId": "33ABCDE1234F1Z7", "receiptShowTaxColumn": true, ...},
//    "categories": {"3": "Tiffin"},
//    "currency": {"symbol": "₹", "totalOnly": false}}
//
// An archived bill gives "archivedBill" and "archivedItems" instead, with the
// same fields. Row fields are those of bills / bill_items (date-times as local
// "yyyy-MM-ddTHH:mm:ss"); a field that is not null in the table and has no
// fixed default (ids, the date, amounts, names) is required, the others default
// as in the table. "shop" takes the profile's text and on/off receipt fields,
// "categories" the category of each catalogue item id for category-wise
// receipts, "currency" defaults to the rupee sign on every amount. An unknown
// key is an error, so that a misspelt one is not silently left at its default.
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

// Throws BillFixtureError naming the file and what is wrong.
BillFixture readBillFixture(const QString& path);

}  // namespace posctl
