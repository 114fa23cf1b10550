/*
 * Rebuilds a stored bill's GST figures line by line in exact money amounts. The stored total and
 * tax are binding: billLineGross, billLineDiscount and billLineTax work out what a line would
 * carry by itself, and billTaxBreakdown uses the line totals and taxes as weights to share out the
 * bill's discount and tax. The rows by rate are then summed from the finished lines, so they agree
 * with them.
 */
#include "features/hardware/data/bill_tax_breakdown.h"

#include "domain/gst_identification_number.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace morvado {

namespace {

// 1.25 becomes 1250, so money is multiplied by a ratio of whole numbers. NaN and infinity count as
// zero, since llround has no defined result for them.
std::int64_t quantityThousandths(double quantity) {
  return std::isfinite(quantity) ? std::llround(quantity * 1000) : 0;
}

int basisPointsOf(double percent) { return std::isfinite(percent) ? int(std::lround(percent * 100)) : 0; }

GstSupply supplyOf(const Bill& bill, const QString& shopTaxId) {
  const std::optional<QString> shopState = stateCodeFromGstin(shopTaxId);
  if (!shopState || !bill.placeOfSupply) return GstSupply::unknown;
  return *bill.placeOfSupply == *shopState ? GstSupply::intraState : GstSupply::interState;
}

}  // namespace

// An amount that tryFromRupees refuses counts as zero, so one bad value does not stop the
// breakdown.
Money storedMoney(double rupees) { return Money::tryFromRupees(rupees).value_or(Money()); }

Money billLineGross(const BillItem& item) {
  return storedMoney(item.itemPrice).timesRatio(quantityThousandths(item.quantity), 1000);
}

Money billLineDiscount(const BillItem& item) {
  // A discount amount is per unit and takes precedence over the percentage: 5 rupees off on 2.5
  // units makes 12.50.
  if (item.discountAmount > 0) return storedMoney(item.discountAmount).timesRatio(quantityThousandths(item.quantity), 1000);
  const int percent = std::clamp(basisPointsOf(item.discountPercent), 0, 10000);
  return billLineGross(item).timesRatio(percent, 10000);
}

Money billLineTax(const BillItem& item) {
  const int rate = basisPointsOf(item.taxPercent);
  if (rate <= 0) return {};
  const Money total = storedMoney(item.total);
  // What the total holds above the discounted price is tax added on top: 100 at 18% with a total
  // of 118 gives 18.
  const Money onTop = total - (billLineGross(item) - billLineDiscount(item));
  // Within a paisa of nothing: the price held the tax.
  if (onTop > Money::fromPaise(1) || onTop < Money::fromPaise(-1)) return onTop;
  // Takes the tax out of an inclusive price: 118 at 18% is 118 − 118 × 10000 / 11800 = 18.
  return total - total.timesRatio(10000, 10000 + rate);
}

BillTaxBreakdown billTaxBreakdown(const Bill& bill, const std::vector<BillItem>& items, const QString& shopTaxId) {
  BillTaxBreakdown breakdown{.supply = supplyOf(bill, shopTaxId)};
  std::vector<Money> totals;
  std::vector<Money> taxes;
  Money itemsTotal;
  for (const BillItem& item : items) {
    totals.push_back(storedMoney(item.total));
    taxes.push_back(billLineTax(item));
    itemsTotal += totals.back();
  }
  breakdown.total = storedMoney(bill.totalAmount);
  breakdown.tax = storedMoney(bill.taxAmount);
  // The bill discount is what the lines hold above the bill's total.
  const Money billDiscount = itemsTotal > breakdown.total ? itemsTotal - breakdown.total : Money();
  // Shared by line total: a discount of 40 over lines of 300 and 100 becomes 30 and 10.
  const std::vector<Money> discountShares = allocateByLargestRemainder(billDiscount, totals);
  const std::vector<Money> taxShares = allocateByLargestRemainder(breakdown.tax, taxes);
  std::map<int, GstRateRow> byRate;
  for (std::size_t i = 0; i < items.size(); ++i) {
    GstLine line{.rateBasisPoints = basisPointsOf(items[i].taxPercent), .gross = billLineGross(items[i])};
    line.tax = taxShares[i];
    line.total = totals[i] - discountShares[i];
    // Taxable is the remainder, so taxable and tax add up to the line's total whatever the
    // rounding.
    line.taxable = line.total - line.tax;
    breakdown.taxable += line.taxable;
    // A line without tax makes no rate row. The map keeps the rows in rising order of rate.
    if (line.tax != Money()) {
      GstRateRow& rate = byRate[line.rateBasisPoints];
      rate.rateBasisPoints = line.rateBasisPoints;
      rate.taxable += line.taxable;
      rate.tax += line.tax;
    }
    breakdown.lines.push_back(line);
  }
  for (auto& [basisPoints, rate] : byRate) {
    if (breakdown.supply == GstSupply::interState) {
      rate.igst = rate.tax;
    } else {
      // An unknown supply is split here too. SGST takes what CGST leaves, so an odd paisa is
      // neither lost nor counted twice.
      rate.cgst = rate.tax.timesRatio(1, 2);
      rate.sgst = rate.tax - rate.cgst;
    }
    breakdown.rates.push_back(rate);
  }
  return breakdown;
}

QString gstRateText(double percent) {
  // The fixed decimals guarantee a point, which stops the trimming before it reaches the whole
  // number: 20.000 becomes "20", and 2.500 becomes "2.5".
  QString text = QString::number(percent, 'f', 3);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text;
}

}  // namespace morvado
