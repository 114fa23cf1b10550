// Clocking in or out with a staff PIN, without signing in: "Asha clocked in at
// 09:05 AM", or none for a PIN no active member holds (the PIN throttle counts it).
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QString>

#include <optional>

namespace morvado {

Task<std::optional<QString>> clockWithPin(ProviderContainer& container, QString pin);

}  // namespace morvado
