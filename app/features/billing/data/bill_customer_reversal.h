// BillCustomerReversal: what a void asks of the customer records, after the void
// has committed: take back the spend, the visit and the loyalty points the bill
// added to its customer (nothing when the bill has none or the customer is gone).
// The customer repository provides it.
#pragma once

#include "core/database/generated/bills_table.h"
#include "core/utils/task.h"

namespace morvado {

class BillCustomerReversal {
 public:
  virtual ~BillCustomerReversal() = default;
  // `bill` is the row as it was before the void. Failures reach the caller.
  virtual Task<void> reverseBill(Bill bill) const = 0;
};

}  // namespace morvado
