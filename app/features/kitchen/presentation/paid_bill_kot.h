// The KOT of the lines of a paid bill that the kitchen never had (when KOTs
// print on checkout). A KOT the kitchen printer did not take is told as "KOT
// not sent: " and the reason, with "Retry"; it is recorded only once printed.
//
//   if (co_await printPaidBillKot(container, result)) showAppSnackBar(QStringLiteral("Printed successfully"), ...);
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/billing/data/checkout_result.h"

namespace morvado {

// False once the failure is shown; true when it printed or there was nothing to print.
Task<bool> printPaidBillKot(ProviderContainer& container, CheckoutResult result);

}  // namespace morvado
