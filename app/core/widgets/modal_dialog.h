// Awaits a dialog without blocking the event loop: opens it window-modal and
// gives its result code once it finishes. A dialog destroyed before it
// finishes (its screen closed) counts as rejected.
//
//   auto* dialog = new ReorderDialog(candidates, supplier.name, screen);
//   if (co_await awaitDialog(dialog) != QDialog::Accepted) co_return;
#pragma once

#include "core/utils/task.h"

#include <QDialog>
#include <QPointer>

namespace morvado {

Task<int> awaitDialog(QPointer<QDialog> dialog);

}  // namespace morvado
