#include "features/dashboard/presentation/shell_layout/shell_navigation.h"

namespace morvado {

// The rail follows the modules the tour explains, in the same order.
std::vector<ShellEntry> shellEntries(bool customersVisible) {
  std::vector<ShellEntry> entries;
  for (const AppModuleGuide& guide : guidesForTour(customersVisible)) {
    entries.push_back({guide.id, appModuleName(guide.id), guide.route, guide.icon});
  }
  return entries;
}

QStringList shellRoutes(bool customersVisible) {
  QStringList routes;
  for (const ShellEntry& entry : shellEntries(customersVisible)) routes << entry.route;
  return routes;
}

int indexForLocation(const QString& location, bool customersVisible) {
  const int shift = customersVisible ? 0 : 1;
  if (location == QStringLiteral("/dashboard")) return 0;
  if (location == QStringLiteral("/billing") || location == QStringLiteral("/tables")) return 1;
  if (location == QStringLiteral("/items")) return 2;
  if (location == QStringLiteral("/reports")) return 3;
  if (location == QStringLiteral("/quotations") || location == QStringLiteral("/quotations/create")) return 4;
  if (location == QStringLiteral("/customers")) return customersVisible ? 5 : 4;
  if (location == QStringLiteral("/settings")) return 6 - shift;
  if (location == QStringLiteral("/support")) return 7 - shift;
  return 0;
}

QString destinationFor(int index, const QString& currentLocation, bool customersVisible, bool tablesVisible) {
  const QStringList routes = shellRoutes(customersVisible);
  if (index < 0 || index >= routes.size()) return {};
  QString target = routes.at(index);
  // Restaurant mode: Billing opens the table floor, except from the floor itself.
  if (target == QStringLiteral("/billing") && currentLocation != QStringLiteral("/tables") &&
      currentLocation != QStringLiteral("/billing") && tablesVisible) {
    target = QStringLiteral("/tables");
  }
  if (indexForLocation(currentLocation, customersVisible) == index && currentLocation == target) return {};
  return target;
}

}  // namespace morvado
