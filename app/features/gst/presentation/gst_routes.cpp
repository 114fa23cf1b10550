/*
 * Registers the GST filing screen under its path, for users with manage access, and lets the
 * screen open other locations through the router.
 */
#include "features/gst/presentation/gst_routes.h"

#include "core/router/go_router_provider.h"
#include "features/gst/presentation/gst_filing_screen.h"

namespace morvado {

namespace {

const QString kGstFilingPath = QStringLiteral("/gst-filing");

}  // namespace

QString gstFilingLocation() { return kGstFilingPath; }

void addGstRoutes(RouteTable& routes, ProviderContainer& container) {
  // The builder and the screen's push callback keep this pointer after the function returns, so
  // the container must outlive both.
  ProviderContainer* shared = &container;
  routes.addFullScreenRoute({.path = kGstFilingPath,
                             .builder = [shared](const RouteState&) -> std::unique_ptr<QWidget> {
                               return std::make_unique<GstFilingScreen>(
                                   *shared, [shared](const QString& to) { shared->read(goRouterProvider)->push(to); });
                             },
                             .access = {.needsManage = true}});
}

}  // namespace morvado
