#include "core/database/sql_amounts.h"

namespace morvado {

QString paiseOf(const QString& rupees) {
  // Money::fromRupees: x 100, nudged 1e-7 towards the sign, rounded half away from zero (as ROUND does).
  return QStringLiteral("CAST(ROUND((%1) * 100 + (CASE WHEN (%1) < 0 THEN -1e-7 ELSE 1e-7 END)) AS INTEGER)")
      .arg(rupees);
}

QString thousandthsOf(const QString& quantity) {
  return QStringLiteral("CAST(ROUND((%1) * 1000) AS INTEGER)").arg(quantity);
}

QString millionthsOf(const QString& rupees) {
  return QStringLiteral("CAST(ROUND((%1) * 1000000) AS INTEGER)").arg(rupees);
}

}  // namespace morvado
