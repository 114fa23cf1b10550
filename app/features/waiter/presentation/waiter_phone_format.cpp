/*
 * Turns amounts and quantities into label text, without decimals when the value equals its own
 * rounding.
 */
#include "features/waiter/presentation/waiter_phone_format.h"

#include "core/utils/double_text.h"
#include "core/utils/money.h"

#include <cmath>

namespace morvado {

QString waiterMoney(const QString& currency, double amount) {
  // Tested before rounding to cents, so 99.999 reads 100.00, not 100.
  if (amount == std::round(amount)) return currency + QString::number(static_cast<qint64>(amount));
  return currency + QString::number(roundMoney(amount), 'f', 2);
}

QString waiterQty(double quantity) {
  if (quantity == std::round(quantity)) return QString::number(static_cast<qint64>(quantity));
  return doubleToText(quantity);
}

}  // namespace morvado
