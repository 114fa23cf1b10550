// posctl's printer commands: the exact bytes the register sends to a thermal
// printer, to a file (-o) or to standard output.
//
//   posctl escpos <bill.json> [--mm 58|80|104] [--strict | --raster] [--no-cut] [--feed N] [-o out.bin]
//   posctl kot <bill.json> [--mm 58|80|104] [--no-cut] [-o out.bin]
//   posctl test-page [--mm 58|80|104] [--no-cut] [--at 2025-03-05T09:07] [-o out.bin]
//
// `escpos` prints the bill's receipt as ESC/POS text (the raw print mode), with
// --strict exactly the bytes strict mode sends a printer queue (the roll PDF
// rasterised at 203 dpi), or with --raster the raster image of the text. `kot` prints the kitchen ticket of the bill's
// lines, headed by its number, table, order type and cashier, at the bill's
// time. The paper is 80 mm, the receipt feeds 5 lines and every job ends with
// the cut unless told otherwise.
//
// The bill fixture: a stored bill as JSON, with the rows' and the shop
// profile's own field names:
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
// A relative "logoPath" is taken from the fixture's folder.
#pragma once

#include <string>
#include <vector>

namespace posctl {

int runEscposCommand(const std::vector<std::string>& arguments);
int runKotCommand(const std::vector<std::string>& arguments);
int runTestPageCommand(const std::vector<std::string>& arguments);

}  // namespace posctl
