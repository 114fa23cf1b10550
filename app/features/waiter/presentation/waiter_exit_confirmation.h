// "Use as full register": asks, and on "Switch" turns waiter mode off. The
// saved connection stays, so switching back returns to the same register.
#pragma once

#include "core/utils/preferences.h"
#include "core/utils/task.h"

#include <QWidget>

#include <memory>

namespace morvado {

// True when the device left waiter mode.
Task<bool> confirmExitWaiterMode(QWidget* parent, std::shared_ptr<Preferences> preferences);

}  // namespace morvado
