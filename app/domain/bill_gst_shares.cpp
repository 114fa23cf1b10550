/*
 * Rebuilds the tax split of a stored bill from its lines. Each line's tax is worked out from its
 * pricing, the bill discount is spread over the lines, and the results are grouped by rate, where
 * CGST and SGST or IGST are set. taxReturned then works from those finished shares, so a refund
 * follows the same split.
 */
#include "domain/bill_gst_shares.h"

#include "domain/bill_line_parts.h"
#include "domain/gst_identification_number.h"
#include "domain/unrounded_amount.h"

#include <algorithm>
#include <map>

namespace morvado {

GstSupply gstSupplyOf(const std::optional<QString>& placeOfSupply, const QString& shopTaxId) {
  const std::optional<QString> shopState = stateCodeFromGstin(shopTaxId);
  if (!shopState || !placeOfSupply) return GstSupply::unknown;
  return *placeOfSupply == *shopState ? GstSupply::intraState : GstSupply::interState;
}

BillGstShares billGstShares(std::span<const StoredLine> lines, Money billTotal, Money billTax, GstSupply supply) {
  std::vector<LineCharge> charged;
  charged.reserve(lines.size());
  for (const StoredLine& line : lines) {
    charged.push_back({.total = line.total, .tax = storedLineTax(line.pricing, line.total)});
  }
  const std::vector<LineCharge> parts = linePartsOfBill(charged, billTotal, billTax);

  BillGstShares shares{.supply = supply, .tax = billTax, .total = billTotal};
  // Holds line indexes, so the split of a rate can be written back to its lines; the map's order
  // makes the rate rows ascend.
  std::map<Percent, std::vector<std::size_t>> byRate;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Percent rate = lines[i].pricing.taxRate;
    LineGstShare share{.rate = rate, .total = parts[i].total, .tax = parts[i].tax, .taxable = parts[i].total - parts[i].tax};
    if (supply == GstSupply::interState) share.igst = share.tax;
    shares.taxable += share.taxable;
    shares.lines.push_back(share);
    if (rate.isPositive()) byRate[rate].push_back(i);
  }
  for (const auto& [rate, members] : byRate) {
    RateGstRow row{.rate = rate};
    std::vector<Money> taxes;
    for (const std::size_t i : members) {
      row.taxable += shares.lines[i].taxable;
      row.tax += shares.lines[i].tax;
      taxes.push_back(shares.lines[i].tax);
    }
    if (row.tax.isZero()) continue;
    if (supply == GstSupply::interState) row.igst = row.tax;
    if (supply == GstSupply::intraState) {
      row.cgst = row.tax.timesRatio(1, 2);
      // SGST is what CGST leaves, for the rate and for each line, so the two add up to the tax.
      // Taxes of 3 and 2 paise give CGST 3 and SGST 2; the lines take CGST 2 and 1, leaving SGST 1
      // and 1.
      row.sgst = row.tax - row.cgst;
      const std::vector<Money> central = allocateByLargestRemainder(row.cgst, taxes);
      for (std::size_t k = 0; k < members.size(); ++k) {
        LineGstShare& line = shares.lines[members[k]];
        line.cgst = central[k];
        line.sgst = line.tax - line.cgst;
      }
    }
    shares.rates.push_back(row);
  }
  return shares;
}

Money taxReturned(const BillGstShares& shares, std::span<const LineReturned> lines) {
  UnroundedAmount tax;
  for (const LineReturned& part : lines) {
    const std::int64_t sold = part.sold.thousandths();
    if (part.line >= shares.lines.size() || sold <= 0) continue;
    // Returning more than was sold counts as the whole line, and a negative quantity as nothing.
    const std::int64_t back = std::clamp<std::int64_t>(part.returned.thousandths(), 0, sold);
    tax += UnroundedAmount::ofRatio(shares.lines[part.line].tax, back, sold);
  }
  // Two lines that each give back a third of 10 paise make 6.67, so 7; rounding each first would
  // make 6.
  return tax.rounded();
}

}  // namespace morvado
