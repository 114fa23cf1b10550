/*
 * Names each period and works out its span from the given time. Ends are exclusive and fall on the
 * start of a day, so neighbouring months meet without sharing a moment.
 */
#include "features/expenses/presentation/expense_range.h"

namespace morvado {

QString expenseRangeLabel(ExpenseRange range) {
  switch (range) {
    case ExpenseRange::today: return QStringLiteral("Today");
    case ExpenseRange::week: return QStringLiteral("Last 7 days");
    case ExpenseRange::month: return QStringLiteral("This month");
    case ExpenseRange::lastMonth: return QStringLiteral("Last month");
  }
  return {};
}

ExpenseSpan expenseRangeBounds(ExpenseRange range, const QDateTime& now) {
  const QDate today = now.date();
  const QDate firstOfMonth(today.year(), today.month(), 1);
  switch (range) {
    case ExpenseRange::today: return {today.startOfDay(), today.addDays(1).startOfDay()};
    // Today and the six days before it: on 10 May, from 4 May up to but not including 11 May.
    case ExpenseRange::week: return {today.addDays(-6).startOfDay(), today.addDays(1).startOfDay()};
    case ExpenseRange::month: return {firstOfMonth.startOfDay(), firstOfMonth.addMonths(1).startOfDay()};
    case ExpenseRange::lastMonth: return {firstOfMonth.addMonths(-1).startOfDay(), firstOfMonth.startOfDay()};
  }
  return {};
}

}  // namespace morvado
