/*
 * Decides whether a finished checkout calls for a KOT and, if it does, has the table service print
 * one and passes its number back. The container is used through a pointer and must outlive the
 * task.
 */
#include "features/kitchen/data/completed_bill_kot.h"

#include "features/kitchen/data/kitchen_output.h"
#include "features/kitchen/data/table_service.h"
#include "features/settings/data/kot_settings.h"
#include "features/staff/data/current_staff.h"

namespace morvado {

namespace {

Task<std::optional<std::int64_t>> printCompletedBillKot(ProviderContainer* container, CheckoutResult result) {
  // The output is asked about last, only once the settings and the items call for a KOT.
  if (!container->read(kotEnabledProvider) || !container->read(kotPrintOnCheckoutProvider) || result.kotItems.empty() ||
      !kotOutputReady(*container)) {
    co_return std::nullopt;
  }
  Task<std::int64_t> printing = container->read(tableServiceProvider)
                                    ->printKot(result.kotItems, result.kotOrderType, currentStaffName(*container),
                                               {.billId = result.bill.id, .tableLabel = result.kotTable});
  // A printing failure is not caught here, so it reaches the caller as an exception.
  co_return co_await std::move(printing);
}

}  // namespace

Task<std::optional<std::int64_t>> printKotForCompletedBill(ProviderContainer& container, CheckoutResult result) {
  return printCompletedBillKot(&container, std::move(result));
}

}  // namespace morvado
