// The lines of one of a customer's bills, live or archived, for the lines under
// the customer's purchase history; none when the bill is not there or could not
// be read. Bills are the register's: billing supplies it
// (features/billing/data/customer_bill_lines_hook.cpp).
//
//   std::optional<std::vector<BillItem>> lines = co_await container.read(customerBillLinesProvider)(billId);
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/providers/provider.h"
#include "core/utils/task.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace morvado {

using CustomerBillLines = std::function<Task<std::optional<std::vector<BillItem>>>(std::int64_t billId)>;

extern const Provider<CustomerBillLines> customerBillLinesProvider;

}  // namespace morvado
