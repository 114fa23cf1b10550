/*
 * Prints the KOT of a completed bill and turns a failure into a notice instead of letting it reach
 * the caller, who gets only true or false. The notice's "Retry" starts the same routine again with
 * `retried` set, so each failed try offers another.
 */
#include "features/kitchen/presentation/paid_bill_kot.h"

#include "core/logging/app_log.h"
#include "features/kitchen/data/completed_bill_kot.h"
#include "features/kitchen/presentation/kot_notices.h"
#include "features/kitchen/presentation/table_action_messages.h"

#include <functional>

namespace morvado {

namespace {

// `retried`: pressed from the failure's "Retry", so the outcome is the only news and is told.
Task<bool> printKot(ProviderContainer* container, CheckoutResult result, bool retried) {
  std::exception_ptr failure;
  try {
    Task<std::optional<std::int64_t>> printing = printKotForCompletedBill(*container, result);
    const std::optional<std::int64_t> kot = co_await std::move(printing);
    // A first success stays quiet. An empty result has no KOT number to tell, so it is quiet even
    // after a retry.
    if (retried && kot) showTableActionMessage(QStringLiteral("KOT #%1 sent").arg(*kot), kTableActionGreen);
    co_return true;
  } catch (...) {
    failure = std::current_exception();
  }
  AppLog::w(QStringLiteral("KOT with bill failed"), failure);
  const ShowKotNotice show = kotNoticesInAppBar();
  // The retry copies the bill's result and is spawned on its own: the first call has by then
  // returned false, and its caller does not hear of a later success.
  show(kotFailureNotice(container, failure, QStringLiteral("KOT not sent: "),
                        [container, result] { spawn(printKot(container, result, true)); }, show));
  co_return false;
}

}  // namespace

Task<bool> printPaidBillKot(ProviderContainer& container, CheckoutResult result) {
  return printKot(&container, std::move(result), false);
}

}  // namespace morvado
