// How the waiter phone writes money and quantities: "₹120", "₹99.50", "2.5".
#pragma once

#include <QString>

namespace morvado {

// The symbol, then the amount: no decimals when whole, else exactly two.
QString waiterMoney(const QString& currency, double amount);
// 2 rather than 2.0; anything else in its shortest exact form.
QString waiterQty(double quantity);

}  // namespace morvado
