#include "features/staff/data/staff_access.h"

#include <QStringList>

namespace morvado {

bool isAdminOnlyRoute(const QString& path) {
  static const QStringList adminOnly = {
      QStringLiteral("/items"),           QStringLiteral("/reports"),         QStringLiteral("/settings"),
      QStringLiteral("/staff"),           QStringLiteral("/attendance"),      QStringLiteral("/shop-profile"),
      QStringLiteral("/payment-settings"), QStringLiteral("/team-management"), QStringLiteral("/purchase-orders"),
      QStringLiteral("/suppliers"),       QStringLiteral("/stock"),           QStringLiteral("/table-management"),
      QStringLiteral("/waiter-devices"),  QStringLiteral("/expenses"),        QStringLiteral("/returns"),
      QStringLiteral("/gst-filing"),
  };
  for (const QString& route : adminOnly) {
    if (path == route || path.startsWith(route + QLatin1Char('/'))) return true;
  }
  return false;
}

}  // namespace morvado
