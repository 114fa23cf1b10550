// Steps that cannot be undone, and the register's own role, need a manager
// while staff PIN login is on. Until staff sign-in can take a manager's PIN
// here, the member signed in must be one; anyone else is told to fetch one.
#pragma once

#include "core/providers/provider_container.h"

#include <QString>

namespace morvado {

inline const QString kManagerNeededMessage = QStringLiteral("Ask a manager to sign in to do this.");

// True when the step may go on; otherwise shows why not.
bool managerApproves(ProviderContainer& container);

}  // namespace morvado
