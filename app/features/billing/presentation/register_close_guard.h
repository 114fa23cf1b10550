// The register's say over its window's close button: while the cart has lines
// the window asks first (CloseWithCartDialog), since the cart is not stored;
// with an empty cart it closes at once. Started once beside the register's
// shell; it ends with `owner`, and the window then closes without asking.
//
//   startRegisterCloseGuard(container, &shell);
#pragma once

#include "core/providers/provider_container.h"

class QWidget;

namespace morvado {

void startRegisterCloseGuard(ProviderContainer& container, QWidget* owner);

}  // namespace morvado
