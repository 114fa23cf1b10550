/*
 * Accepts any quantity up to and including the limit and builds the refusal sentence for
 * everything else, NaN included.
 */
#include "features/billing/presentation/quantity_limit.h"

namespace morvado {

std::optional<QString> quantityLimitFault(double quantity, const QString& unitLabel) {
  if (quantity <= kMostLineQuantity) return std::nullopt;
  return QStringLiteral("At most %1 %2 on one line").arg(kMostLineQuantity, 0, 'f', 0).arg(unitLabel);
}

}  // namespace morvado
