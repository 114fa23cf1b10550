/*
 * Adds the staff pages to the route table, each with a builder that makes a new screen when
 * called. The management pages carry an access rule; the restricted page does not, so it can be
 * shown to a person who may not manage. restrictedLocation() writes the address that the
 * restricted page's builder reads back, and the two share the path and the query key.
 */
#include "features/staff/presentation/staff_routes.h"

#include "core/router/go_router_provider.h"
#include "features/settings/presentation/settings_routes.h"
#include "features/staff/presentation/attendance_screen.h"
#include "features/staff/presentation/restricted_screen.h"
#include "features/staff/presentation/staff_management_screen.h"
#include "features/staff/presentation/team_management_screen.h"

namespace morvado {
namespace {

const QString kRestrictedPath = QStringLiteral("/restricted");
const QString kStaffPath = QStringLiteral("/staff");
// Used for both writing and reading the query, so the two cannot drift apart.
const QString kFromKey = QStringLiteral("from");

}  // namespace

QString restrictedLocation(const QString& from) { return locationWithQuery(kRestrictedPath, {{kFromKey, from}}); }

void addStaffRoutes(RouteTable& routes, ProviderContainer& container) {
  // The builders are kept after this function returns and capture this pointer, so the container
  // must outlive the routes.
  ProviderContainer* shared = &container;
  routes.addShellRoute(
      {.path = kRestrictedPath,
       .builder = [shared](const RouteState& state) -> std::unique_ptr<QWidget> {
         // An address without the query still opens the page, with an empty origin.
         return std::make_unique<RestrictedScreen>(*shared, state.queryParameter(kFromKey).value_or(QString()));
       }});
  routes.addFullScreenRoute({.path = kStaffPath,
                             .builder = [shared](const RouteState&) -> std::unique_ptr<QWidget> {
                               return std::make_unique<StaffManagementScreen>(*shared);
                             },
                             .access = {.needsManage = true}});
  routes.addFullScreenRoute({.path = QStringLiteral("/attendance"),
                             .builder = [shared](const RouteState&) -> std::unique_ptr<QWidget> {
                               // The router is looked up when the callback runs and not while the
                               // routes are being added.
                               return std::make_unique<AttendanceScreen>(
                                   *shared, [shared] { shared->read(goRouterProvider)->push(kStaffPath); });
                             },
                             .access = {.needsManage = true}});
  // The page opens from the settings hub's Team section, so its address is the settings'.
  routes.addFullScreenRoute({.path = teamManagementLocation(),
                             .builder = [shared](const RouteState&) -> std::unique_ptr<QWidget> {
                               return std::make_unique<TeamManagementScreen>(*shared);
                             },
                             .access = {.needsManage = true}});
}

}  // namespace morvado
