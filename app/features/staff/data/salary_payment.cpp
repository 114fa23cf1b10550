/*
 * Joins the name and the month, with the month spelled in English whatever the system language.
 */
#include "features/staff/data/salary_payment.h"

#include <QLocale>

namespace morvado {

QString salaryExpenseDescription(const QString& memberName, const QDateTime& month) {
  return memberName + QStringLiteral(" — ") + QLocale(QLocale::English).toString(month.date(), QStringLiteral("MMMM yyyy"));
}

}  // namespace morvado
