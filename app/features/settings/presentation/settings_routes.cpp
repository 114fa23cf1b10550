/*
 * Translates between settings categories and the "/settings" query, and registers the settings
 * pages with the route table. Going out, an enum value becomes a hub number and then the catalog's
 * route word; coming in, the word is looked up in the catalog and handed to the hub as a number.
 * Both directions use the same catalog entry, so a renamed route word needs no change here.
 */
#include "features/settings/presentation/settings_routes.h"

#include "core/router/route_location.h"
#include "features/settings/presentation/payment_settings_screen.h"
#include "features/settings/presentation/settings_catalog.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/settings/presentation/shop_profile_screen.h"

namespace morvado {
namespace {

const QString kSettingsPath = QStringLiteral("/settings");
const QString kShopProfilePath = QStringLiteral("/shop-profile");
const QString kPaymentSettingsPath = QStringLiteral("/payment-settings");
const QString kTeamManagementPath = QStringLiteral("/team-management");
const QString kCategoryKey = QStringLiteral("category");

// The hub's number of each category a route can name.
int numberOf(SettingsCategory category) {
  // Indexed by the enum's value, so its order must follow SettingsCategory. Backup is value 5 but
  // number 6. A new enum value needs its number here, or the index runs past the end.
  static constexpr int kNumbers[] = {0, 1, 2, 3, 4, 6};
  return kNumbers[static_cast<int>(category)];
}

// A word not in the table ("Staff", "tax") opens the hub on Business.
std::optional<int> categoryOf(const RouteState& state) {
  return settingsCategoryForRoute(state.queryParameter(kCategoryKey).value_or(QString()));
}

}  // namespace

QString settingsLocation(std::optional<SettingsCategory> category) {
  if (!category) return kSettingsPath;
  // Both dereferences depend on every number in kNumbers having a catalog entry with a route.
  // Staff, for example, becomes 4 and then the word "staff". About could not go through here, as
  // it has no route.
  return locationWithQuery(kSettingsPath, {{kCategoryKey, *settingsCategoryNumbered(numberOf(*category))->route}});
}

QString shopProfileLocation() { return kShopProfilePath; }
QString paymentSettingsLocation() { return kPaymentSettingsPath; }
QString teamManagementLocation() { return kTeamManagementPath; }

void addSettingsRoutes(RouteTable& routes, ProviderContainer& container) {
  // The builders run later, when a route is opened, and keep just this pointer, so the container
  // must outlive the route table.
  ProviderContainer* shared = &container;
  routes.addShellRoute({.path = kSettingsPath,
                        .builder = [shared](const RouteState& state) -> std::unique_ptr<QWidget> {
                          // The query is read anew each time the builder runs, and an absent or
                          // unknown category arrives as no number.
                          return std::make_unique<SettingsScreen>(*shared, categoryOf(state));
                        },
                        .access = {.needsManage = true}});
  routes.addFullScreenRoute({.path = kPaymentSettingsPath,
                             .builder = [shared](const RouteState&) -> std::unique_ptr<QWidget> {
                               return std::make_unique<PaymentSettingsScreen>(*shared);
                             },
                             .access = {.needsManage = true}});
  routes.addFullScreenRoute({.path = kShopProfilePath,
                             .builder = [shared](const RouteState&) -> std::unique_ptr<QWidget> {
                               return std::make_unique<ShopProfileScreen>(*shared);
                             },
                             .access = {.needsManage = true}});
  // The target is computed once, at registration, from the same function that callers use for
  // links to the backup settings.
  routes.addForward(QStringLiteral("/cloud-sync"), settingsLocation(SettingsCategory::backup));
}

}  // namespace morvado
