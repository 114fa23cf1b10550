// The HSN summary as it is added up: per code, what the counted lines of a part of the range came to. Two parts'
// sums add up to those of both, whatever the order, so a range read in halves gives the same rows.
//
//   HsnSums sums = BillReads::hsnSumsInRange(session, earlier);
//   addHsnSums(sums, BillReads::hsnSumsInRange(session, later));
//   std::vector<HsnSummaryRow> rows = hsnSummaryRows(sums);
#pragma once

#include "domain/money.h"
#include "features/reports/data/sales_report_rows.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

namespace morvado {

struct HsnCodeSums {
  std::int64_t quantity = 0;  // thousandths
  Money taxable;
  Money tax;
  Money value;
  std::int64_t rates = 0;  // the lines' rates added up, in thousandths of a percent
  std::int64_t lines = 0;
};

using HsnSums = QHash<QString, HsnCodeSums>;  // by code

void addHsnSums(HsnSums& sums, const HsnSums& more);

// Final total descending, then code.
std::vector<HsnSummaryRow> hsnSummaryRows(const HsnSums& sums);

}  // namespace morvado
