// Quick pay: the register's cart settled in one step, without the checkout
// page — the loyalty offer, the UPI QR for UPI, the bill saved once, then the
// receipt and the kitchen ticket, or the bill's PDF when no printer is there.
// A second press (or F9) while a bill is being saved does nothing.
//
//   spawn(performBillingQuickPay(screen, container, container.read(billingQuickPayMethodProvider)));
#pragma once

#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/providers/provider_container.h"
#include "core/providers/state_notifier.h"
#include "core/utils/task.h"
#include "features/billing/presentation/register_dialogs.h"

#include <QString>

#include <vector>

class QWidget;

namespace morvado {

// The method picked in the register's pay row; "Cash" at every start.
extern const StateProvider<QString> billingQuickPayMethodProvider;

// As performBillingQuickPay(host, container, method); with `printReceipt` off
// the bill is saved with no receipt, kitchen ticket or PDF.
Task<bool> performBillingQuickPay(QWidget* host, ProviderContainer& container, QString method, bool printReceipt);

// Prints the bill on the connected printer; fails with the sentence to show
// ("No printer connected.") and, inside the job, with the printer's own error.
Task<void> printBillReceipt(ProviderContainer& container, Bill bill, std::vector<BillItem> items);

}  // namespace morvado
