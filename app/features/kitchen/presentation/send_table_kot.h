// Sends a table's changes since its last KOT to the kitchen, stamped with the
// signed-in staff member, and says so: "KOT #7 sent", "Nothing new to send —
// the kitchen has every item", or "KOT failed: " and the reason. Never throws.
//
//   spawn(sendTableKot(container, table->id));   // F4 and the table menus
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QString>

namespace morvado {

Task<void> sendTableKot(ProviderContainer& container, QString tableId);

}  // namespace morvado
