// Billing's side of the customers' hook: a bill's lines through the bill repository.
#include "features/customers/data/customer_bill_lines_hook.h"

#include "features/billing/data/bill_repository.h"

#include <memory>
#include <utility>

namespace morvado {

namespace {

Task<std::optional<std::vector<BillItem>>> linesOf(std::shared_ptr<BillRepository> bills, std::int64_t billId) {
  std::optional<BillWithItems> bill = co_await bills->getBillWithItems(billId);
  if (!bill) co_return std::nullopt;
  co_return std::move(bill->items);
}

}  // namespace

const Provider<CustomerBillLines> customerBillLinesProvider{
    "customerBillLinesProvider", [](Ref& ref) -> CustomerBillLines {
      return [&container = ref.container()](std::int64_t billId) {
        return linesOf(container.read(billRepositoryProvider), billId);
      };
    }};

}  // namespace morvado
