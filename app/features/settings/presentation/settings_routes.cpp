#include "features/settings/presentation/settings_routes.h"

#include "core/router/placeholder_page.h"

#include <QStringList>

namespace morvado {
namespace {

const QString kSettingsPath = QStringLiteral("/settings");
const QString kCategoryKey = QStringLiteral("category");

// In the order of SettingsCategory.
const QStringList kCategoryNames = {
    QStringLiteral("business"),   QStringLiteral("billing"), QStringLiteral("receipts"),
    QStringLiteral("restaurant"), QStringLiteral("staff"),   QStringLiteral("backup"),
};

QString nameOf(SettingsCategory category) { return kCategoryNames.at(static_cast<qsizetype>(category)); }

// A word not in the list ("Staff", "tax") opens the default category.
std::optional<SettingsCategory> categoryOf(const RouteState& state) {
  const qsizetype index = kCategoryNames.indexOf(state.queryParameter(kCategoryKey).value_or(QString()));
  return index >= 0 ? std::optional<SettingsCategory>(static_cast<SettingsCategory>(index)) : std::nullopt;
}

}  // namespace

QString settingsLocation(std::optional<SettingsCategory> category) {
  return category ? locationWithQuery(kSettingsPath, {{kCategoryKey, nameOf(*category)}}) : kSettingsPath;
}

void addSettingsRoutes(RouteTable& routes, ProviderContainer&) {
  routes.addShellRoute(
      {.path = kSettingsPath,
       .builder = placeholderPage(QStringLiteral("Settings"),
                                  [](const RouteState& state) {
                                    const std::optional<SettingsCategory> category = categoryOf(state);
                                    return PlaceholderScreen::Arguments{
                                        {kCategoryKey, category ? nameOf(*category) : QStringLiteral("default")}};
                                  }),
       .access = {.needsManage = true}});
  routes.addFullScreenRoute({.path = QStringLiteral("/payment-settings"),
                             .builder = placeholderPage(QStringLiteral("Payment methods")),
                             .access = {.needsManage = true}});
  routes.addFullScreenRoute({.path = QStringLiteral("/shop-profile"),
                             .builder = placeholderPage(QStringLiteral("Shop profile")),
                             .access = {.needsManage = true}});
  routes.addFullScreenRoute({.path = QStringLiteral("/team-management"),
                             .builder = placeholderPage(QStringLiteral("Team management")),
                             .access = {.needsManage = true}});
  routes.addForward(QStringLiteral("/cloud-sync"), settingsLocation(SettingsCategory::backup));
}

}  // namespace morvado
