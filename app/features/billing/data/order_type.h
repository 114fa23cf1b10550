// How a bill is served; a cart may have none.
#pragma once

namespace morvado {

enum class OrderType { dineIn, takeaway, delivery };

}  // namespace morvado
