/*
 * Counts January to March into the year before.
 */
#include "domain/gst_financial_year.h"

namespace morvado {

int financialYearStart(const QDate& date) { return date.month() <= 3 ? date.year() - 1 : date.year(); }

QString financialYearLabel(const QDate& date) {
  const int start = financialYearStart(date);
  // Padding keeps two digits: 2099 ends in "00".
  return QStringLiteral("%1-%2").arg(start).arg((start + 1) % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace morvado
