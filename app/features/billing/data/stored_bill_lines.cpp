/*
 * Converts the stored numbers of a bill and its lines into domain types and passes them to the
 * domain's functions for tax and shares. Both the single-line tax and the whole bill's shares go
 * through storedLine, so they start from identically clamped values; a change to that conversion
 * changes both.
 */
#include "features/billing/data/stored_bill_lines.h"

#include "domain/amount_checks.h"

namespace morvado {

namespace {

std::vector<StoredLine> storedLines(const std::vector<BillItem>& lines) {
  std::vector<StoredLine> stored;
  stored.reserve(lines.size());
  for (const BillItem& line : lines) stored.push_back(storedLine(line));
  return stored;
}

}  // namespace

LinePricing storedLinePricing(const BillItem& line) {
  return {.unitPrice = clampedUnitPrice(line.itemPrice),
          .quantity = Quantity::clampedFromDouble(line.quantity),
          .discountPerUnit = clampedUnitPrice(line.discountAmount),
          .discountPercent = Percent::clampedFromDouble(line.discountPercent),
          .taxRate = Percent::clampedFromDouble(line.taxPercent)};
}

StoredLine storedLine(const BillItem& line) {
  return {.pricing = storedLinePricing(line), .total = Money::clampedFromRupees(line.total)};
}

Money storedLineTax(const BillItem& line) {
  const StoredLine stored = storedLine(line);
  // The domain's overload, which takes the pricing and the total, not a call back into this
  // function.
  return morvado::storedLineTax(stored.pricing, stored.total);
}

BillGstShares storedBillGst(const Bill& bill, const std::vector<BillItem>& lines, GstSupply supply) {
  return billGstShares(storedLines(lines), Money::clampedFromRupees(bill.totalAmount),
                       Money::clampedFromRupees(bill.taxAmount), supply);
}

}  // namespace morvado
