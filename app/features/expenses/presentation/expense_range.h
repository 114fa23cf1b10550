// ExpenseRange: the periods the expenses screen shows, each a half-open span
// [from, to) of local date-times counted from today at 00:00.
//
//   ExpenseSpan span = expenseRangeBounds(ExpenseRange::lastMonth, clock->now());
//   repository->watchInRange(span.from, span.to);
#pragma once

#include <QDateTime>
#include <QString>

#include <array>

namespace morvado {

enum class ExpenseRange { today, week, month, lastMonth };

inline constexpr std::array kExpenseRanges{ExpenseRange::today, ExpenseRange::week, ExpenseRange::month,
                                           ExpenseRange::lastMonth};

struct ExpenseSpan {
  QDateTime from;
  QDateTime to;
};

QString expenseRangeLabel(ExpenseRange range);
ExpenseSpan expenseRangeBounds(ExpenseRange range, const QDateTime& now);

}  // namespace morvado
