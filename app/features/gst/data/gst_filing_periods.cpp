/*
 * Counts back from the first day of the current month and of the current calendar quarter to list
 * the periods, and forms a workbook's file name from a GSTIN and a start date.
 */
#include "features/gst/data/gst_filing_periods.h"

#include "domain/gst_identification_number.h"

namespace morvado {

std::vector<GstFilingPeriod> gstFilingPeriods(QDate today, QTimeZone zone) {
  std::vector<GstFilingPeriod> periods;
  const QDate month(today.year(), today.month(), 1);
  for (int i = 0; i < 12; ++i) {
    // Stepping from day 1 keeps addMonths from shortening the day, as it would for a 31st.
    const QDate start = month.addMonths(-i);
    periods.push_back({start.toString(QStringLiteral("MMMM yyyy")), ReportRange::month(start.year(), start.month(), zone)});
  }
  // Integer division finds the quarter's first month: May gives (5 - 1) / 3 * 3 + 1 = 4, April;
  // December gives 10, October.
  const QDate quarter(today.year(), (today.month() - 1) / 3 * 3 + 1, 1);
  for (int i = 0; i < 4; ++i) {
    const QDate start = quarter.addMonths(-3 * i);
    const QDate last = start.addMonths(3).addDays(-1);
    periods.push_back({QStringLiteral("Quarter ") + start.toString(QStringLiteral("MMM")) + QStringLiteral("–") +
                           last.toString(QStringLiteral("MMM yyyy")),
                       ReportRange::days(start, last, zone)});
  }
  return periods;
}

QString gstr1FileName(const std::optional<QString>& shopGstin, QDate periodStart) {
  const QString head = isValidGstin(shopGstin) ? shopGstin->trimmed().toUpper() : QStringLiteral("GSTR1");
  return head + QStringLiteral("_GSTR1_") + periodStart.toString(QStringLiteral("MMyyyy")) + QStringLiteral(".xlsx");
}

}  // namespace morvado
