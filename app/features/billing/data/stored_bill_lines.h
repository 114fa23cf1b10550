// The amounts of a stored bill's lines, worked out as the cart worked them out
// when the bill was paid: each line's tax as priced, and through the domain's
// one function (domain/bill_gst_shares.h) each line's part of the bill's total
// and tax once the bill discount is spread over the lines, with its GST by line
// and by rate. Receipts and invoices print these, returns refund from them and
// take their tax back from them, and the reports sum them, so all of them agree
// with the stored bill to the paisa.
//
//   Money priced = storedLineTax(line);                      // before the bill discount
//   BillGstShares gst = storedBillGst(bill, lines, gstSupplyOf(bill.placeOfSupply, profile.taxId));
//   // a full return refunds gst.lines[i].total; the receipt's tax column prints gst.lines[i].tax
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "domain/bill_gst_shares.h"
#include "domain/line_amounts.h"
#include "domain/money.h"

#include <vector>

namespace morvado {

// The line's price, quantity and rates as stored; whether the price included
// the tax is not stored, so it is off here (storedLineTax tells by the total).
LinePricing storedLinePricing(const BillItem& line);
StoredLine storedLine(const BillItem& line);
Money storedLineTax(const BillItem& line);
// Its lines' shares in the order of `lines`.
BillGstShares storedBillGst(const Bill& bill, const std::vector<BillItem>& lines, GstSupply supply);

}  // namespace morvado
