/*
 * Both lookups walk the same fixed table, so one entry there sets which paths need the right to
 * manage and what each is called. The match is case-sensitive and stops at a path segment.
 */
#include "features/staff/data/admin_routes.h"

namespace morvado {

namespace {

struct AdminRoute {
  const char* path;
  const char* label;  // nullptr: named "This screen"
};

// Write a path without a trailing slash: the character right after it must be the slash of a
// sub-path, so "/items/" would miss "/items/7".
constexpr AdminRoute kAdminRoutes[] = {
    {"/items", "Inventory"},
    {"/reports", "Reports"},
    {"/settings", "Settings"},
    {"/staff", "Staff management"},
    {"/attendance", "Staff attendance"},
    {"/shop-profile", "Shop profile"},
    {"/payment-settings", "Payment settings"},
    {"/team-management", "Team management"},
    {"/purchase-orders", "Purchase orders"},
    {"/suppliers", "Suppliers"},
    {"/stock", "Stock management"},
    {"/table-management", "Table management"},
    {"/waiter-devices", nullptr},
    {"/expenses", "Expenses"},
    {"/returns", "Returns & refunds"},
    {"/gst-filing", "GST returns"},
};

}  // namespace

bool isAdminOnlyRoute(const QString& path) {
  for (const AdminRoute& route : kAdminRoutes) {
    const QLatin1String base(route.path);
    if (path == base) return true;
    if (path.startsWith(base) && path.size() > base.size() && path[base.size()] == QLatin1Char('/')) return true;
  }
  return false;
}

std::optional<QString> adminRouteLabel(const QString& path) {
  for (const AdminRoute& route : kAdminRoutes) {
    // An entry with a null label falls through to none, though isAdminOnlyRoute still accepts its
    // path.
    if (path == QLatin1String(route.path) && route.label) return QString::fromUtf8(route.label);
  }
  return std::nullopt;
}

}  // namespace morvado
