// The register's say over its window's close button: while a counter cart has
// lines the window asks first (CloseWithCartDialog), since that cart is not
// stored; a table's cart is its stored order, written once more before the
// window closes, so it closes without asking, as it does with an empty cart.
// Started once beside the register's shell; it ends with `owner`, and the
// window then closes without asking.
//
//   startRegisterCloseGuard(container, &shell);
#pragma once

#include "core/providers/provider_container.h"

class QWidget;

namespace morvado {

void startRegisterCloseGuard(ProviderContainer& container, QWidget* owner);

}  // namespace morvado
