// How the settings pages open other pages: pushed on top (back returns here)
// or in place of the current page, through the register's one router.
#pragma once

#include "core/providers/provider_container.h"

#include <QString>

namespace morvado {

void pushSettingsPage(ProviderContainer& container, const QString& location);
void goToSettingsPage(ProviderContainer& container, const QString& location);

}  // namespace morvado
