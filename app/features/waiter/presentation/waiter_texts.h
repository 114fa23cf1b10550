// How the waiter link's screens write counts and times.
#pragma once

#include <QDateTime>
#include <QString>

namespace morvado {

// The item count as people write it: 2, 2.5.
QString waiterItemCountText(double count);
// "07:05 PM" in the app's locale.
QString waiterClockTime(const QDateTime& at);

}  // namespace morvado
