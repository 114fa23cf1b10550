// Quick pay's loyalty offer: before a bill of a tagged customer with points is
// saved, the cashier may take points off it.
//
//   if (co_await offerPointsRedemption(screen, container) == PointsOffer::stop) co_return false;
#pragma once

#include "core/database/generated/customers_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "domain/money.h"

#include <QWidget>

#include <cstdint>
#include <optional>

namespace morvado {

enum class PointsOffer { goOn, stop };

// The points offered: the customer's points, at most what the bill is worth; 0 for no offer.
std::int64_t pointsToOffer(std::int64_t customerPoints, Money pointValue, Money billTotal);

// Asks "Redeem loyalty points?" when loyalty is on, a customer with points is
// tagged and nothing is redeemed yet; "Redeem" applies them to the cart.
Task<PointsOffer> offerPointsRedemption(QWidget* host, ProviderContainer& container);

}  // namespace morvado
