// What the kitchen has not been told yet: the cart's lines less what earlier
// KOTs sent. Sent quantities count by item name and are used up line by line,
// so 2 teas sent and 3 teas on the bill leave 1 tea.
#pragma once

#include "features/billing/data/cart_item.h"

#include <vector>

namespace morvado {

std::vector<CartItem> kotDelta(const std::vector<CartItem>& sentLines, const std::vector<CartItem>& currentLines);

}  // namespace morvado
