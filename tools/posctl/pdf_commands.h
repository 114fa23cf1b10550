// posctl's PDF commands: the documents the register draws, to a file (-o) or
// to standard output.
//
//   posctl pdf-receipt <bill.json> [--mm 58|80|104] [-o receipt.pdf]
//   posctl pdf-kot <bill.json> [--mm 58|80|104] [--title TEXT] [-o kot.pdf]
//   posctl a4 <bill.json> [-o invoice.pdf]
//   posctl labels <items.json> [--size small|medium|large] [--type code128|ean13|qr] [--sheet | --raw] [-o labels.pdf]
//
// `pdf-receipt` is the strict print mode's roll receipt of the bill, `pdf-kot`
// its kitchen ticket (headed by the shop, the bill's time, number, table, order
// type and cashier; title "KITCHEN ORDER" unless given), `a4` the A4 invoice.
// Bill fixtures are those of `posctl escpos` (receipt_commands.h). The paper is
// 80 mm.
//
// `labels` draws price labels, medium Code 128 unless told otherwise: without
// --sheet one item's label, a page per copy; with --raw the bytes the receipt
// printer gets for them instead (its dots, GS v 0 images); with --sheet an A4
// sheet of stickers of every item. The items fixture:
//
//   {"currency": "₹",
//    "items": [{"name": "Masala Dosa", "code": "8901234567897", "price": 80, "count": 2},
//              {"name": "Filter Coffee", "price": 30}]}
//
// "name" and "price" are required; "code" may be left out (the name is then
// encoded), "count" (copies, or stickers on the sheet) defaults to 1, and
// "currency" to the rupee sign. Without --sheet the fixture holds one item. An
// unknown key is an error. An EAN-13 label whose code is not 12 or 13 digits is
// refused with the reason, exit status 2.
#pragma once

#include <string>
#include <vector>

namespace posctl {

int runPdfReceiptCommand(const std::vector<std::string>& arguments);
int runPdfKotCommand(const std::vector<std::string>& arguments);
int runA4InvoiceCommand(const std::vector<std::string>& arguments);
int runLabelsCommand(const std::vector<std::string>& arguments);

}  // namespace posctl
