// The help dialog that lists the register's key bindings (F1, the header's keyboard button).
#pragma once

class QWidget;

namespace morvado {

void showBillingShortcuts(QWidget* host);

}  // namespace morvado
