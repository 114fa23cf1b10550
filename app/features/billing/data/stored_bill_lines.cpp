#include "features/billing/data/stored_bill_lines.h"

#include "domain/amount_checks.h"

namespace morvado {

LinePricing storedLinePricing(const BillItem& line) {
  return {.unitPrice = clampedUnitPrice(line.itemPrice),
          .quantity = Quantity::clampedFromDouble(line.quantity),
          .discountPerUnit = clampedUnitPrice(line.discountAmount),
          .discountPercent = Percent::clampedFromDouble(line.discountPercent),
          .taxRate = Percent::clampedFromDouble(line.taxPercent)};
}

Money storedLineTax(const BillItem& line) {
  return morvado::storedLineTax(storedLinePricing(line), Money::clampedFromRupees(line.total));
}

std::vector<LineCharge> storedLineParts(const Bill& bill, const std::vector<BillItem>& lines) {
  std::vector<LineCharge> charged;
  charged.reserve(lines.size());
  for (const BillItem& line : lines) {
    charged.push_back({.total = Money::clampedFromRupees(line.total), .tax = storedLineTax(line)});
  }
  return linePartsOfBill(charged, Money::clampedFromRupees(bill.totalAmount), Money::clampedFromRupees(bill.taxAmount));
}

}  // namespace morvado
