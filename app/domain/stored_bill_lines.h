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
//
// A line is any row with the rupee columns of a stored bill line, a bill any row
// with a stored bill's total and tax (the bills tables' rows, live or archived).
#pragma once

#include "domain/amount_checks.h"
#include "domain/bill_gst_shares.h"
#include "domain/line_amounts.h"
#include "domain/money.h"
#include "domain/percent.h"
#include "domain/quantity.h"

#include <concepts>
#include <vector>

namespace morvado {

template <class Line>
concept StoredBillLineRow = requires(const Line& line) {
  { line.itemPrice } -> std::convertible_to<double>;
  { line.quantity } -> std::convertible_to<double>;
  { line.discountAmount } -> std::convertible_to<double>;
  { line.discountPercent } -> std::convertible_to<double>;
  { line.taxPercent } -> std::convertible_to<double>;
  { line.total } -> std::convertible_to<double>;
};

template <class BillRow>
concept StoredBillRow = requires(const BillRow& bill) {
  { bill.totalAmount } -> std::convertible_to<double>;
  { bill.taxAmount } -> std::convertible_to<double>;
};

// The line's price, quantity and rates as stored; whether the price included
// the tax is not stored, so it is off here (storedLineTax tells by the total).
template <StoredBillLineRow Line>
LinePricing storedLinePricing(const Line& line) {
  return {.unitPrice = clampedUnitPrice(line.itemPrice),
          .quantity = Quantity::clampedFromDouble(line.quantity),
          .discountPerUnit = clampedUnitPrice(line.discountAmount),
          .discountPercent = Percent::clampedFromDouble(line.discountPercent),
          .taxRate = Percent::clampedFromDouble(line.taxPercent)};
}

template <StoredBillLineRow Line>
StoredLine storedLine(const Line& line) {
  return {.pricing = storedLinePricing(line), .total = Money::clampedFromRupees(line.total)};
}

template <StoredBillLineRow Line>
Money storedLineTax(const Line& line) {
  const StoredLine stored = storedLine(line);
  return storedLineTax(stored.pricing, stored.total);
}

// Its lines' shares in the order of `lines`.
template <StoredBillRow BillRow, StoredBillLineRow Line>
BillGstShares storedBillGst(const BillRow& bill, const std::vector<Line>& lines, GstSupply supply) {
  std::vector<StoredLine> stored;
  stored.reserve(lines.size());
  for (const Line& line : lines) stored.push_back(storedLine(line));
  return billGstShares(stored, Money::clampedFromRupees(bill.totalAmount), Money::clampedFromRupees(bill.taxAmount),
                       supply);
}

}  // namespace morvado
