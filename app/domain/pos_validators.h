// Checks of the item editor's fields.
#pragma once

#include <QString>

#include <optional>

namespace morvado {

class PosValidators {
 public:
  PosValidators() = delete;

  // None when the HSN code is valid or left blank (it is optional); else the
  // message to show: 4 to 8 digits, blanks around it ignored.
  static std::optional<QString> validateHsn(const std::optional<QString>& text);

  // A tax rate in percent, held to 0..100; not a number gives 0.
  static double clampTaxPercent(double value);
};

}  // namespace morvado
