// A calendar in a window-modal dialog; the day picked, or none when it was
// closed another way. Days outside [first, last] cannot be chosen.
//
//   std::optional<QDate> day = co_await pickDate(this, current, QDate(2020, 1, 1), today);
#pragma once

#include "core/utils/task.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace morvado {

Task<std::optional<QDate>> pickDate(QPointer<QWidget> parent, QDate current, QDate first, QDate last);

}  // namespace morvado
