// What the register takes as a price, a quantity or a rate, and the sentence for what it does not. A value
// outside is refused, never brought into range: 1e308 x 10 is a mistake, not a sale.
//
//   if (std::optional<QString> fault = priceFault(price, QStringLiteral("The price"))) throw CheckoutRefused(*fault);
#pragma once

#include "domain/money.h"

#include <QString>

#include <optional>

namespace morvado {

// A hundred crore less a paisa: more than any one thing a shop sells.
inline constexpr Money kMaxUnitPrice = Money::fromPaise(9'999'999'999);

// A stored or typed unit price held to +-kMaxUnitPrice (not a number is 0): for working out a price that is
// checked before it is stored.
Money clampedUnitPrice(double rupees);

// Each gives none for a value the register takes, else the sentence, which starts with `what` ("The price of Tea").
// A price: a number of 0 to kMaxUnitPrice with at most two decimals.
std::optional<QString> priceFault(double price, const QString& what);
// A quantity sold or returned: above 0, at most a hundred thousand, at most three decimals.
std::optional<QString> quantityFault(double quantity, const QString& what);
// A tax or discount rate in percent: 0 to 100, at most two decimals.
std::optional<QString> percentFault(double percent, const QString& what);

}  // namespace morvado
