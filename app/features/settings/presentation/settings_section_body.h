// The body of each settings section, by its key. A section whose panel belongs
// to a subsystem not on this register yet has no body: only its title shows.
#pragma once

#include "core/providers/provider_container.h"

#include <QString>

class QWidget;

namespace morvado {

QWidget* buildSettingsSectionBody(const QString& section, ProviderContainer& container, QWidget* parent);

}  // namespace morvado
