// The cash drawer on the receipt printer's drawer port: the printer opens it
// when it gets the pulse command, over whichever link the printer uses.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QByteArray>

namespace morvado {

// ESC p 0 25 250: a pulse on pin 2, 50 ms on and 500 ms off; sent alone, without initialisation or cut.
inline const QByteArray kCashDrawerKickBytes = QByteArray("\x1b\x70\x00\x19\xfa", 5);

// Sends the pulse to the connected printer inside the printer status's job
// tracking; throws with the sentence for the user. The container must outlive the task.
Task<void> kickCashDrawer(ProviderContainer* container);

}  // namespace morvado
