#include "domain/pos_validators.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace morvado {

std::optional<QString> PosValidators::validateHsn(const std::optional<QString>& text) {
  static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
  const QString hsn = text.value_or(QString()).trimmed();
  if (hsn.isEmpty()) return std::nullopt;
  if (!digits.match(hsn).hasMatch()) return QStringLiteral("HSN must contain digits only.");
  if (hsn.size() < 4 || hsn.size() > 8) return QStringLiteral("HSN must be 4\u20138 digits.");
  return std::nullopt;
}

double PosValidators::clampTaxPercent(double value) {
  if (std::isnan(value)) return 0;  // "nan" parses as a number, and no rate is safer than a poisoned one
  return std::clamp(value, 0.0, 100.0);
}

}  // namespace morvado
