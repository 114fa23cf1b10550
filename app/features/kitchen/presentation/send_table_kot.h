// Sends a table's changes since its last KOT to the kitchen, stamped with the
// signed-in staff member, and says so: "KOT #7 sent", "Nothing new to send —
// the kitchen has every item", or "KOT failed: " and the reason. Never throws.
//
//   spawn(sendTableKot(container, table->id));   // F4 at a table and the table menus
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace morvado {

Task<void> sendTableKot(ProviderContainer& container, QString tableId);

// The register's F4, told while `screen` is shown: the selected table's changes
// (sendTableKot), or the counter cart whole ("KOT #7 sent to kitchen printer").
// Nothing while KOTs are off or the cart is empty.
Task<void> sendRegisterKot(QPointer<QWidget> screen, ProviderContainer* container);

}  // namespace morvado
