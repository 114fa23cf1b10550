/*
 * Runs each table action as a coroutine that asks, calls the table service and reports. The public
 * functions at the end only pass their arguments into a flow in the unnamed namespace. Cancel,
 * merge and shift await a dialog first, reprint and separate go straight to the service, and
 * settle opens the table on the register before handing over to quick pay. Exceptions from the
 * service are caught in the flow and turned into a message.
 */
#include "features/kitchen/presentation/table_order_actions.h"

#include "core/l10n/currency_notifier.h"
#include "domain/payment_mode.h"
#include "features/billing/presentation/quick_pay.h"
#include "core/widgets/modal_dialog.h"
#include "features/kitchen/data/table_service.h"
#include "features/kitchen/presentation/cancel_table_order_dialog.h"
#include "features/kitchen/presentation/settle_table_dialog.h"
#include "features/kitchen/presentation/table_action_messages.h"
#include "features/kitchen/presentation/table_picker_dialog.h"
#include "features/settings/data/indian_region.h"
#include "features/settings/data/payment_methods_notifier.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "features/staff/data/current_staff.h"
#include "features/staff/data/staff_access.h"

namespace morvado {

namespace {

// Gives the payment methods offered when settling. In an Indian shop a stored list of Cash and
// Card becomes Cash, Card, UPI, while one that already has "upi" is returned as it is.
QStringList settleMethods(ProviderContainer* container) {
  const AsyncValue<QStringList>& stored = container->read(paymentMethodsProvider);
  // A copy, so adding to it below leaves the provider's list alone. The three defaults stand in
  // while the provider has no value.
  QStringList methods = stored.hasValue() ? *stored.value() : QStringList{"Cash", "Card", "UPI"};
  const bool hasUpi = std::any_of(methods.begin(), methods.end(),
                                  [](const QString& method) { return method.compare("upi", Qt::CaseInsensitive) == 0; });
  // An Indian shop can always take UPI here; the stored list stays as it is.
  if (isIndianRegion(container->read(shopProfileProvider).country) && !hasUpi) methods << QStringLiteral("UPI");
  return methods;
}

// Retry starts a whole new flow, so a second failure offers Retry again, with no limit on the
// number of attempts.
Task<void> reprintKotFlow(ProviderContainer* container, KotTicket ticket) {
  try {
    // The staff name is read on each run, so a retry carries the name of whoever is current then.
    co_await container->read(tableServiceProvider)->reprintKot(ticket, currentStaffName(*container));
    showTableActionMessage(QStringLiteral("KOT #%1 reprinted").arg(ticket.kotNo), kTableActionGreen);
  } catch (...) {
    // The container pointer and the ticket are captured by value because this coroutine has
    // finished by the time Retry is pressed.
    showTableActionFailure(QStringLiteral("Reprint failed: ") + tableActionErrorText(std::current_exception()),
                           [container, ticket] { spawn(reprintKotFlow(container, ticket)); });
  }
}

// Goes from dialog to register to payment, and each step starts only after the one before has
// succeeded.
Task<void> settleTableFlow(QPointer<QWidget> context, ProviderContainer* container, TableOverview overview) {
  // Read once, so that the list shown and the method chosen in advance come from the same values.
  const QStringList methods = settleMethods(container);
  const bool billed = overview.stage() == TableStage::billed;
  const SettleTableChoice choice{
      .title = QStringLiteral("Settle ") + overview.displayName(),
      .totalText = container->read(currencyFormatterProvider).format(overview.runningTotal().rupees(), true),
      .reservedBillNumber = overview.reservedBillNumber(),
      .methods = methods,
      .method = matchPaymentMethodToList(methods, container->read(billingQuickPayMethodProvider)),
      .billed = billed,
  };
  // Checked before the dialog is made, since a null context would leave it without a parent.
  if (!context) co_return;
  // The dialog is a child of the context and is destroyed with it, which can happen during the
  // await. The QPointer then turns null instead of dangling.
  QPointer<SettleTableDialog> dialog = new SettleTableDialog(choice, context);
  const int answer = co_await awaitDialog(dialog.data());
  // Both answers are read before the dialog is given up for deletion. A dialog already gone leaves
  // the method empty, which ends the flow below.
  const QString method = dialog ? dialog->chosenMethod() : QString();
  const bool printReceipt = dialog && dialog->printReceipt();
  if (dialog) dialog->deleteLater();
  if (answer != QDialog::Accepted || !context || method.isEmpty()) co_return;
  try {
    // The table must be on the register before quick pay runs. A failure here ends the flow with
    // nothing paid.
    co_await container->read(tableServiceProvider)->openOnRegister(overview.table.id);
  } catch (...) {
    showTableActionMessage(tableActionErrorText(std::current_exception()), kTableActionOrange);
    co_return;
  }
  if (!context) co_return;
  // Kept only once the table is open, so a dismissed dialog leaves the earlier choice. The next
  // settle dialog starts from this method.
  container->notifier(billingQuickPayMethodProvider)->set(method);
  co_await performBillingQuickPay(context, *container, method, printReceipt);
}

Task<void> cancelTableFlow(QPointer<QWidget> context, ProviderContainer* container, TableOverview overview) {
  // The right to cancel is checked before the dialog opens, so staff without it see only the
  // message.
  if (!container->read(canManageProvider)) {
    showTableActionMessage(QString::fromLatin1(kCancelNeedsManager), kTableActionOrange);
    co_return;
  }
  if (!context) co_return;
  QPointer<CancelTableOrderDialog> dialog =
      new CancelTableOrderDialog(overview.displayName(), !overview.openKots.empty(), context);
  const int answer = co_await awaitDialog(dialog.data());
  if (dialog) dialog->deleteLater();
  // From here the flow needs only the container and its own copy of the overview, so the context
  // is not tested again.
  if (answer != QDialog::Accepted) co_return;
  try {
    // The order is addressed by its session key, whereas merge, shift and separate pass the
    // table's own id.
    co_await container->read(tableServiceProvider)->cancelOrder(overview.sessionKey(), currentStaffName(*container));
    showTableActionMessage(overview.displayName() + QStringLiteral(": order cancelled"));
  } catch (...) {
    showTableActionMessage(tableActionErrorText(std::current_exception()), kTableActionOrange);
  }
}

Task<void> separateTableFlow(ProviderContainer* container, TableOverview overview) {
  try {
    co_await container->read(tableServiceProvider)->unmerge(overview.table.id);
    showTableActionMessage(overview.table.name + QStringLiteral(" is separate again"));
  } catch (...) {
    showTableActionMessage(tableActionErrorText(std::current_exception()), kTableActionOrange);
  }
}

Task<void> mergeTableFlow(QPointer<QWidget> context, ProviderContainer* container, TableOverview overview,
                 std::vector<TableOverview> overviews) {
  // A table that already has a host is refused before the picker opens.
  if (overview.host) {
    showTableActionMessage(overview.table.name + QStringLiteral(" is already merged with ") + overview.host->name +
                               QStringLiteral("."),
                           kTableActionOrange);
    co_return;
  }
  std::vector<TableOverview> candidates;
  for (const TableOverview& other : overviews) {
    // Leaves out the table itself and tables merged into another. With t3 merged into t1, merging
    // t2 offers only t1.
    if (other.table.id != overview.table.id && !other.host) candidates.push_back(other);
  }
  std::optional<QString> picked =
      co_await pickTable(context, container->read(currencyFormatterProvider),
                         QStringLiteral("Merge %1 with…").arg(overview.table.name), candidates,
                         QStringLiteral("No other tables."));
  // None means the picker was cancelled or closed, or that the context was gone. An empty
  // candidate list still opens the picker, with its text.
  if (!picked) co_return;
  // The shared pointer keeps the service alive over the await, as it is used again for the label.
  std::shared_ptr<TableService> tables = container->read(tableServiceProvider);
  try {
    co_await tables->merge(overview.table.id, *picked);
    // The host is looked up after the merge, so the label describes the tables as they now stand.
    showTableActionMessage(QStringLiteral("Merged: ") + tables->labelFor(tables->hostOf(*picked)), kTableActionGreen);
  } catch (...) {
    showTableActionMessage(tableActionErrorText(std::current_exception()), kTableActionOrange);
  }
}

Task<void> shiftTableFlow(QPointer<QWidget> context, ProviderContainer* container, TableOverview overview,
                 std::vector<TableOverview> overviews) {
  std::vector<TableOverview> candidates;
  for (const TableOverview& other : overviews) {
    // Stricter than for a merge: the target must also have no order. With orders on t1 and t2 and
    // none on t3, shifting t1 offers only t3.
    if (other.table.id != overview.sessionKey() && !other.hasOrder() && !other.host) candidates.push_back(other);
  }
  std::optional<QString> picked =
      co_await pickTable(context, container->read(currencyFormatterProvider),
                         QStringLiteral("Shift %1 to…").arg(overview.table.name), candidates,
                         QStringLiteral("No available tables."));
  if (!picked) co_return;
  std::shared_ptr<TableService> tables = container->read(tableServiceProvider);
  try {
    // Looked up inside the try, so an exception from the lookup is reported like one from the
    // shift.
    const QString target = tables->table(*picked).name;
    co_await tables->shift(overview.table.id, *picked);
    showTableActionMessage(overview.table.name + QStringLiteral(" moved to ") + target, kTableActionGreen);
  } catch (...) {
    showTableActionMessage(tableActionErrorText(std::current_exception()), kTableActionOrange);
  }
}

}  // namespace

// The reference becomes a pointer that the flow keeps, so the container must live until the task
// has ended. The same holds for the functions below.
Task<void> reprintKotTicket(ProviderContainer& container, KotTicket ticket) {
  // The flow's task is returned directly rather than awaited, so this function adds no coroutine
  // of its own.
  return reprintKotFlow(&container, std::move(ticket));
}

Task<void> settleTable(QPointer<QWidget> context, ProviderContainer& container, TableOverview overview) {
  return settleTableFlow(std::move(context), &container, std::move(overview));
}

Task<void> cancelTableOrder(QPointer<QWidget> context, ProviderContainer& container, TableOverview overview) {
  return cancelTableFlow(std::move(context), &container, std::move(overview));
}

// Takes no context because separating asks nothing.
Task<void> unmergeTable(ProviderContainer& container, TableOverview overview) {
  return separateTableFlow(&container, std::move(overview));
}

// The overviews are a snapshot: the picker offers tables as they were when the action was called.
Task<void> mergeTable(QPointer<QWidget> context, ProviderContainer& container, TableOverview overview,
                      std::vector<TableOverview> overviews) {
  return mergeTableFlow(std::move(context), &container, std::move(overview), std::move(overviews));
}

Task<void> shiftTable(QPointer<QWidget> context, ProviderContainer& container, TableOverview overview,
                      std::vector<TableOverview> overviews) {
  return shiftTableFlow(std::move(context), &container, std::move(overview), std::move(overviews));
}

}  // namespace morvado
