/*
 * Supplies the billing and printer settings locations to the staff feature's restricted screen, so
 * that feature need not include either one's routes.
 */
#include "features/staff/presentation/restricted_screen_exits.h"

#include "features/billing/presentation/billing_routes.h"
#include "features/hardware/presentation/hardware_routes.h"

namespace morvado {

const Provider<RestrictedScreenExits> restrictedScreenExitsProvider{
    "restrictedScreenExitsProvider", [](Ref&) {
      return RestrictedScreenExits{.billing = billingLocation(), .printerSettings = printerSettingsLocation()};
    }};

}  // namespace morvado
