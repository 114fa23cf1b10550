// RecurrenceInterval: how often a recurring expense falls due, stored by name.
//
//   std::optional<RecurrenceInterval> interval = recurrenceIntervalFromStorage(row.recurrenceInterval);
//   QDateTime next = nextDueDate(*interval, due);   // 31 Jan monthly -> 28 Feb -> 28 Mar
#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

namespace morvado {

enum class RecurrenceInterval { weekly, monthly, yearly };

inline constexpr std::array kRecurrenceIntervals{RecurrenceInterval::weekly, RecurrenceInterval::monthly,
                                                 RecurrenceInterval::yearly};

QString recurrenceStorageName(RecurrenceInterval interval);
QString recurrenceLabel(RecurrenceInterval interval);
// Exact, letter case included; anything else is none.
std::optional<RecurrenceInterval> recurrenceIntervalFromStorage(const std::optional<QString>& stored);

// `months` later on the same day, or the month's last day when it is shorter,
// at the same hour and minute (seconds dropped).
QDateTime addMonthsClamped(const QDateTime& date, int months);
// Weekly: 7 × 24 hours later; monthly and yearly by addMonthsClamped.
QDateTime nextDueDate(RecurrenceInterval interval, const QDateTime& due);

}  // namespace morvado
