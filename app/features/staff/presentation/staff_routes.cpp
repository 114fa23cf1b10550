#include "features/staff/presentation/staff_routes.h"

#include "core/router/placeholder_page.h"

namespace morvado {
namespace {

const QString kRestrictedPath = QStringLiteral("/restricted");
const QString kFromKey = QStringLiteral("from");

}  // namespace

QString restrictedLocation(const QString& from) { return locationWithQuery(kRestrictedPath, {{kFromKey, from}}); }

void addStaffRoutes(RouteTable& routes, ProviderContainer&) {
  routes.addShellRoute(
      {.path = kRestrictedPath,
       .builder = placeholderPage(QStringLiteral("Restricted"), [](const RouteState& state) {
         return PlaceholderScreen::Arguments{{kFromKey, state.queryParameter(kFromKey).value_or(QString())}};
       })});
  routes.addFullScreenRoute({.path = QStringLiteral("/staff"),
                             .builder = placeholderPage(QStringLiteral("Staff")),
                             .access = {.needsManage = true}});
  routes.addFullScreenRoute({.path = QStringLiteral("/attendance"),
                             .builder = placeholderPage(QStringLiteral("Attendance")),
                             .access = {.needsManage = true}});
}

}  // namespace morvado
