/*
 * Splits tax-included line totals into taxable value and IGST, or CGST and SGST, in whole paise.
 * billLineTaxes first scales the lines to the bill total, while documentLineTaxes takes them as
 * stored; both then hand their values to taxesOfValues, which groups the lines by rate and splits
 * each group as one sum. The proportional splits go through roundToRoundedSum, so a group's shares
 * add up to its own rounded sum. Products and sums of paise are held in 128 bits, and each result
 * is narrowed to 64 bits only once it is a share.
 */
#include "features/reports/data/line_tax_shares.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace morvado {

namespace {

using Wide = __int128;

constexpr Wide kMillion = 1'000'000;

// Integer division cuts towards zero, so an inexact quotient of mixed signs is taken one lower: -7
// / 2 gives -3 and becomes -4. roundToRoundedSum needs this to keep its remainders from going
// negative.
Wide floorDivide(Wide numerator, Wide denominator) {
  Wide quotient = numerator / denominator;
  if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --quotient;
  return quotient;
}

// Works on magnitudes and puts the sign back at the end. Adding half the divisor in doubled terms
// avoids fractions: 5 / 2 becomes (10 + 2) / 4 = 3, and -5 / 2 becomes -3. The denominator must
// not be 0.
Wide roundHalfAwayFromZero(Wide numerator, Wide denominator) {
  const bool negative = (numerator < 0) != (denominator < 0);
  const Wide magnitude = numerator < 0 ? -numerator : numerator;
  const Wide divisor = denominator < 0 ? -denominator : denominator;
  const Wide rounded = (2 * magnitude + divisor) / (2 * divisor);
  return negative ? -rounded : rounded;
}

// Each numerator / denominator rounded down or up so that together they make their exact sum rounded (halves away
// from zero): the paise left after rounding down go one each to the largest remainders, ties to the earlier part.
std::vector<std::int64_t> roundToRoundedSum(const std::vector<Wide>& numerators, Wide denominator) {
  std::vector<Wide> parts(numerators);
  // Flipping the sign of both sides leaves each quotient as it was and makes the denominator
  // positive, so every remainder below lies in [0, denominator).
  if (denominator < 0) {
    denominator = -denominator;
    for (Wide& part : parts) part = -part;
  }
  std::vector<std::int64_t> shares(parts.size());
  std::vector<Wide> remainders(parts.size());
  Wide exactSum = 0;
  Wide flooredSum = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Wide floor = floorDivide(parts[i], denominator);
    shares[i] = static_cast<std::int64_t>(floor);
    remainders[i] = parts[i] - floor * denominator;
    exactSum += parts[i];
    flooredSum += floor;
  }
  // Never negative and never more than the number of parts, since each part loses less than one
  // paisa to the floor. Parts 1, 1, 1 over 2 sum to 1.5, rounded to 2; their floors sum to 0, so 2
  // paise are left and the shares become 1, 1, 0.
  auto left = static_cast<std::size_t>(roundHalfAwayFromZero(exactSum, denominator) - flooredSum);
  if (left == 0) return shares;
  std::vector<std::size_t> order(parts.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&remainders](std::size_t a, std::size_t b) { return remainders[a] > remainders[b]; });
  for (std::size_t i = 0; i < left && i < order.size(); ++i) ++shares[order[i]];
  return shares;
}

// Reads lines[i] for the rate of values[i], so both must have the same order and `lines` must be
// at least as long.
std::vector<LineTax> taxesOfValues(const std::vector<Money>& values, std::span<const TaxedLine> lines,
                                   bool interState) {
  std::vector<LineTax> shares(values.size());
  std::map<std::int64_t, std::vector<std::size_t>> byRate;
  for (std::size_t i = 0; i < values.size(); ++i) {
    shares[i].value = values[i];
    shares[i].taxable = values[i];
    const std::int64_t rate = ratePartsPerMillion(lines[i].taxPercent);
    // Lines without tax join no group: they keep the whole value as taxable, as set above.
    if (rate > 0) byRate[rate].push_back(i);
  }
  for (const auto& [rate, members] : byRate) {
    std::vector<Wide> scaled;
    scaled.reserve(members.size());
    for (const std::size_t i : members) scaled.push_back(static_cast<Wide>(values[i].paise()) * kMillion);
    // Takes the tax out of the value: 11800 paise at 18 % is 11800 * 1000000 / 1180000 = 10000
    // taxable, which leaves 1800 of tax.
    const std::vector<std::int64_t> taxable = roundToRoundedSum(scaled, kMillion + rate);
    std::vector<Wide> taxes;
    Wide rateTax = 0;
    for (std::size_t k = 0; k < members.size(); ++k) {
      LineTax& share = shares[members[k]];
      share.taxable = Money::fromPaise(taxable[k]);
      taxes.push_back((share.value - share.taxable).paise());
      rateTax += taxes.back();
    }
    if (interState) {
      for (std::size_t k = 0; k < members.size(); ++k) {
        shares[members[k]].igst = Money::fromPaise(static_cast<std::int64_t>(taxes[k]));
      }
      continue;
    }
    if (rateTax == 0) continue;
    // Half the rate's tax, rounded up. With line taxes of 3 and 2 paise, central is 3, the weights
    // 9 and 6 over 5 give CGST of 2 and 1, and SGST gets 1 and 1.
    const Wide central = rateTax - rateTax / 2;
    std::vector<Wide> weighted;
    for (const Wide tax : taxes) weighted.push_back(tax * central);
    const std::vector<std::int64_t> cgst = roundToRoundedSum(weighted, rateTax);
    for (std::size_t k = 0; k < members.size(); ++k) {
      LineTax& share = shares[members[k]];
      share.cgst = Money::fromPaise(cgst[k]);
      // The rest of the line's own tax, not a second rounding, so both parts add up to it exactly.
      share.sgst = Money::fromPaise(static_cast<std::int64_t>(taxes[k]) - cgst[k]);
    }
  }
  return shares;
}

}  // namespace

std::int64_t ratePartsPerMillion(double taxPercent) {
  if (!std::isfinite(taxPercent)) return 0;
  // Rounding gives percentages that differ only by floating-point noise the same key.
  return std::llround(taxPercent * 10000);
}

std::vector<LineTax> billLineTaxes(Money billTotal, std::span<const TaxedLine> lines, bool interState) {
  std::vector<Money> values;
  values.reserve(lines.size());
  Wide sum = 0;
  for (const TaxedLine& line : lines) sum += line.total.paise();
  // The sum divides below, so only a positive one can scale. Lines of 100 and 200 rupees on a bill
  // of 270 become 90 and 180.
  if (sum > 0) {
    std::vector<Wide> weighted;
    weighted.reserve(lines.size());
    for (const TaxedLine& line : lines) weighted.push_back(static_cast<Wide>(line.total.paise()) * billTotal.paise());
    for (const std::int64_t paise : roundToRoundedSum(weighted, sum)) values.push_back(Money::fromPaise(paise));
  } else {
    for (const TaxedLine& line : lines) values.push_back(line.total);
  }
  return taxesOfValues(values, lines, interState);
}

std::vector<LineTax> documentLineTaxes(std::span<const TaxedLine> lines, bool interState) {
  std::vector<Money> values;
  values.reserve(lines.size());
  for (const TaxedLine& line : lines) values.push_back(line.total);
  return taxesOfValues(values, lines, interState);
}

}  // namespace morvado
