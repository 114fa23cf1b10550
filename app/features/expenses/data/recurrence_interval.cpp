/*
 * Turns a recurrence interval into its stored name, its label and the next date it falls due.
 * Reading a stored name compares against the same function that writes it, so the two directions
 * cannot drift apart; monthly and yearly due dates share one clamping step.
 */
#include "features/expenses/data/recurrence_interval.h"

#include <algorithm>

namespace morvado {

QString recurrenceStorageName(RecurrenceInterval interval) {
  switch (interval) {
    case RecurrenceInterval::weekly: return QStringLiteral("weekly");
    case RecurrenceInterval::monthly: return QStringLiteral("monthly");
    case RecurrenceInterval::yearly: return QStringLiteral("yearly");
  }
  return {};
}

QString recurrenceLabel(RecurrenceInterval interval) {
  switch (interval) {
    case RecurrenceInterval::weekly: return QStringLiteral("Weekly");
    case RecurrenceInterval::monthly: return QStringLiteral("Monthly");
    case RecurrenceInterval::yearly: return QStringLiteral("Yearly");
  }
  return {};
}

std::optional<RecurrenceInterval> recurrenceIntervalFromStorage(const std::optional<QString>& stored) {
  if (!stored) return std::nullopt;
  for (RecurrenceInterval interval : kRecurrenceIntervals) {
    if (recurrenceStorageName(interval) == *stored) return interval;
  }
  return std::nullopt;
}

QDateTime addMonthsClamped(const QDateTime& date, int months) {
  // Counting months from 0 lets the division carry into the year: November plus 3 is 10 + 3 = 13,
  // so one year on, and 13 % 12 + 1 = 2, February.
  const int monthIndex = date.date().month() - 1 + months;
  const int year = date.date().year() + monthIndex / 12;
  const int month = monthIndex % 12 + 1;
  const int day = std::min(date.date().day(), QDate(year, month, 1).daysInMonth());
  return QDateTime(QDate(year, month, day), QTime(date.time().hour(), date.time().minute()));
}

QDateTime nextDueDate(RecurrenceInterval interval, const QDateTime& due) {
  switch (interval) {
    case RecurrenceInterval::weekly: return due.addSecs(7 * 24 * 3600);
    case RecurrenceInterval::monthly: return addMonthsClamped(due, 1);
    // From 29 February this gives 28 February, and a date reckoned from that result stays on the
    // 28th.
    case RecurrenceInterval::yearly: return addMonthsClamped(due, 12);
  }
  return due;
}

}  // namespace morvado
