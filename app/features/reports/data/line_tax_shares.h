// How the GST returns and the HSN summary value the lines of one document (a bill or a credit note), in whole
// paise. Stored line totals include their tax. A bill's lines are first scaled so that they add up to the bill's
// total (its bill discount and points redemption spread over them in proportion); then, for each tax rate, the
// taxable value and the tax in it are worked out once for the whole document and shared over its lines, so the
// document's rows in a return, its HSN rows and every total built from them agree to the paisa.
//
//   std::vector<LineTax> shares = billLineTaxes(Money::fromRupees(bill.totalAmount), lines, interState);
//   shares[0].value + ... == bill total;  shares[i].taxable + shares[i].tax() == shares[i].value
#pragma once

#include "domain/money.h"

#include <span>
#include <vector>

namespace morvado {

struct TaxedLine {
  Money total;        // tax included, as stored
  double taxPercent;  // 0 or less: no tax (nil rated)
};

struct LineTax {
  Money value;  // what the line carries of its document's total, tax included
  Money taxable;
  Money igst;  // between states
  Money cgst;  // within the state: CGST takes the odd paisa of a rate's tax, as on the bill
  Money sgst;

  Money tax() const { return igst + cgst + sgst; }
};

// A bill's lines. When they add up to more than 0 they are scaled to `billTotal`; otherwise they stay as stored.
std::vector<LineTax> billLineTaxes(Money billTotal, std::span<const TaxedLine> lines, bool interState);
// A credit note's lines: each refund as it is, no scaling.
std::vector<LineTax> documentLineTaxes(std::span<const TaxedLine> lines, bool interState);

// A rate's key: the percentage in ten-thousandths of a percent, so equal rates group together (18 % is 180000).
std::int64_t ratePartsPerMillion(double taxPercent);

}  // namespace morvado
