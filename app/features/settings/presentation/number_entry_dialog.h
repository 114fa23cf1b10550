// Asks for one positive number ("Spend per point"). Save keeps the dialog open
// while the text is no number; the caller gets the number only when it is
// finite and above 0.
#pragma once

#include "core/utils/task.h"

#include <QString>

#include <optional>

class QWidget;

namespace morvado {

// Whole numbers without decimals (100), others with two (12.50).
QString formatSettingNumber(double value);

Task<std::optional<double>> askPositiveNumber(QWidget* parent, QString label, double current);

}  // namespace morvado
