// Steps that cannot be undone, and the register's own role, need a manager
// while staff PIN login is on: the member signed in must be one, or, where a
// step can wait for it, a manager types their PIN (manager_pin_dialog.h).
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace morvado {

inline const QString kManagerNeededMessage = QStringLiteral("Ask a manager to sign in to do this.");

// True when the step may go on; otherwise shows why not.
bool managerApproves(ProviderContainer& container);

// True at once while PIN login is off or the member signed in may manage;
// otherwise asks for a manager's PIN and is true once one was entered.
Task<bool> managerApprovesWithPin(QPointer<QWidget> parent, ProviderContainer* container);

}  // namespace morvado
