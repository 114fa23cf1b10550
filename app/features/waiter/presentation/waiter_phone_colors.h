// The waiter phone's state colours.
#pragma once

#include <QColor>

namespace morvado {

inline const QColor kWaiterGreen{0x38, 0xA1, 0x69};
inline const QColor kWaiterOrange{0xED, 0x89, 0x36};
inline const QColor kWaiterRed{0xE5, 0x3E, 0x3E};

}  // namespace morvado
