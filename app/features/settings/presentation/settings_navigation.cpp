/*
 * Hands each location to the shared router: push stacks a page on the current one, go replaces it.
 */
#include "features/settings/presentation/settings_navigation.h"

#include "core/router/go_router_provider.h"

namespace morvado {

void pushSettingsPage(ProviderContainer& container, const QString& location) {
  container.read(goRouterProvider)->push(location);
}

void goToSettingsPage(ProviderContainer& container, const QString& location) {
  container.read(goRouterProvider)->go(location);
}

}  // namespace morvado
