// The snack-bar colours of the counter devices: green for done, orange for
// nothing to do or connect first, red for failures.
#pragma once

#include "core/widgets/app_snack_bar.h"

namespace morvado {

inline const QColor kDeviceSnackOrange{0xEF, 0x6C, 0x00};
inline const QColor kDeviceSnackRed{0xC6, 0x28, 0x28};

}  // namespace morvado
