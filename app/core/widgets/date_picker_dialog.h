// A calendar, or a time of day, in a window-modal dialog; what was picked, or
// none when it was closed another way. Days outside [first, last] cannot be
// chosen; a help text, when given, stands above the calendar.
//
//   std::optional<QDate> day = co_await pickDate(this, current, QDate(2020, 1, 1), today);
//   std::optional<QTime> time = co_await pickTime(this, QTime(9, 0));   // hours and minutes
#pragma once

#include "core/utils/task.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QTime>
#include <QWidget>

#include <optional>

namespace morvado {

Task<std::optional<QDate>> pickDate(QPointer<QWidget> parent, QDate current, QDate first, QDate last,
                                    QString helpText = {});
Task<std::optional<QTime>> pickTime(QPointer<QWidget> parent, QTime current);

}  // namespace morvado
