// The amounts of a stored bill's lines, worked out as the cart worked them out
// when the bill was paid: each line's tax, and each line's part of the bill's
// total and tax once the bill discount is spread over the lines. Receipts print
// these, returns refund from them, so all of them agree with the stored bill to
// the paisa.
//
//   Money tax = storedLineTax(line);                          // the receipt's tax column
//   std::vector<LineCharge> paid = storedLineParts(bill, lines);   // a full return refunds paid[i].total
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "domain/bill_line_parts.h"
#include "domain/line_amounts.h"
#include "domain/money.h"

#include <vector>

namespace morvado {

// The line's price, quantity and rates as stored; whether the price included
// the tax is not stored, so it is off here (storedLineTax tells by the total).
LinePricing storedLinePricing(const BillItem& line);
Money storedLineTax(const BillItem& line);
// In the order of `lines`.
std::vector<LineCharge> storedLineParts(const Bill& bill, const std::vector<BillItem>& lines);

}  // namespace morvado
