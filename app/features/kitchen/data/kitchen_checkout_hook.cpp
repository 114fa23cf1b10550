// The kitchen's part of a table's checkout, in the bill's own transaction (checkout_table_hook.h).
#include "features/billing/data/checkout_table_hook.h"

#include "features/kitchen/data/kot_tickets.h"

namespace morvado {

const CheckoutTableHook checkoutTableHook{.billTableKots = markTableKotsBilled};

}  // namespace morvado
