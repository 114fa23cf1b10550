/*
 * Trims and lower-cases a country text before testing it; "Indonesia" passes neither test.
 */
#include "features/settings/data/indian_region.h"

namespace morvado {

bool isIndianRegion(const QString& country) {
  const QString normalized = country.trimmed().toLower();
  return normalized == QStringLiteral("in") || normalized.contains(QStringLiteral("india"));
}

}  // namespace morvado
