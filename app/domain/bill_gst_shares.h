// The GST of a stored bill, line by line and rate by rate, in whole paise: each line's tax as it was priced
// (storedLineTax), its part of the bill's total and tax once the bill discount is spread (linePartsOfBill), its
// taxable value, and its CGST and SGST within the shop's state or IGST between states. Within a rate the odd paisa
// goes to CGST, and the lines share that rate's CGST by largest remainder, so every column of an invoice adds up
// to its tax lines, the tax lines to the bill's tax, and taxable value plus tax to what was paid. Receipts,
// invoices, returns and reports all take a stored line's tax from here, and returns a line's part of what was paid.
//
//   BillGstShares gst = billGstShares(lines, billTotal, billTax, GstSupply::intraState);
//   gst.lines[0].cgst + gst.lines[1].cgst == gst.rates[0].cgst   // both lines at 5 %
//   Money back = taxReturned(gst, {{.line = 1, .returned = Quantity::units(1), .sold = Quantity::units(3)}});
#pragma once

#include "domain/line_amounts.h"
#include "domain/money.h"
#include "domain/percent.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace morvado {

// Within the shop's state (CGST and SGST), between states (IGST), or not known (the tax as one figure).
enum class GstSupply { intraState, interState, unknown };

// Within the state when the bill's place of supply is the state of the shop's GSTIN; not known without either.
GstSupply gstSupplyOf(const std::optional<QString>& placeOfSupply, const QString& shopTaxId);

// A line as a bill stores it: its pricing (whether the price included the tax is not stored, the total tells)
// and its total.
struct StoredLine {
  LinePricing pricing;
  Money total;
};

struct LineGstShare {
  Percent rate;
  Money total;    // the line's part of the bill's total, tax included
  Money tax;      // its part of the bill's tax
  Money taxable;  // total less tax
  Money cgst;
  Money sgst;
  Money igst;
};

struct RateGstRow {
  Percent rate;
  Money taxable;
  Money tax;
  Money cgst;
  Money sgst;
  Money igst;
};

struct BillGstShares {
  GstSupply supply = GstSupply::unknown;
  std::vector<LineGstShare> lines;  // in bill order
  std::vector<RateGstRow> rates;    // ascending rate; rates above 0 that carry tax
  Money taxable;
  Money tax;
  Money total;
};

BillGstShares billGstShares(std::span<const StoredLine> lines, Money billTotal, Money billTax, GstSupply supply);

// `returned` of the `sold` quantity of the bill's line at `line` (its place in BillGstShares::lines).
struct LineReturned {
  std::size_t line = 0;
  Quantity returned;
  Quantity sold;
};

// The tax a return takes back: of each returned line its share of the bill's tax in proportion to the quantity,
// added up unrounded and rounded once (what spreading that sum over the lines by largest remainder adds up to). A
// line returned whole takes back its whole share, so a whole return takes back exactly the bill's tax.
Money taxReturned(const BillGstShares& shares, std::span<const LineReturned> lines);

}  // namespace morvado
