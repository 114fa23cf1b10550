// The periods a shop files GST returns for, as the filing screen offers them: the twelve months up to the current
// one and the four calendar quarters up to the current one, newest first; and the name the GSTR-1 workbook of a
// period is saved under.
//
//   std::vector<GstFilingPeriod> periods = gstFilingPeriods(QDate(2025, 5, 15));   // May 2025 … Quarter Jul–Sep 2024
//   QString name = gstr1FileName(profile.taxId, periods[1].range.firstDay());       // 29ABCDE1234F1Z5_GSTR1_042025.xlsx
#pragma once

#include "features/reports/data/report_range.h"

#include <QDate>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <vector>

namespace morvado {

struct GstFilingPeriod {
  QString label;      // "March 2025", "Quarter Jan–Mar 2025"
  ReportRange range;  // midnight of the first day to midnight after the last
};

// The twelve months, then the four quarters; the previous month (the second entry) is the one usually filed.
std::vector<GstFilingPeriod> gstFilingPeriods(QDate today, QTimeZone zone = QTimeZone::systemTimeZone());

// The shop's GSTIN in capitals when it is valid, else "GSTR1"; then "_GSTR1_", the first month as MMyyyy and
// ".xlsx". A quarter is named after its first month.
QString gstr1FileName(const std::optional<QString>& shopGstin, QDate periodStart);

}  // namespace morvado
