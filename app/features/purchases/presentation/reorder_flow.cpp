/*
 * Leads from low stock to a draft order: find candidates, pick a supplier, choose quantities,
 * store the order, then offer a link to the supplier's page. Leaving either dialog ends the flow
 * before anything is stored. The screen may close during a wait, so it is tested after each one.
 */
#include "features/purchases/presentation/reorder_flow.h"

#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_dialog.h"
#include "features/inventory/data/reorder_suggestion.h"
#include "features/purchases/data/purchase_order_repository.h"
#include "features/purchases/presentation/purchases_routes.h"
#include "features/purchases/presentation/reorder_dialog.h"
#include "features/purchases/presentation/supplier_picker.h"

#include <chrono>

namespace morvado {

namespace {

// The confirmation's own colour: the theme's snack bar.
const QColor kThemeSnackBar;

}  // namespace

Task<void> runReorderFlow(QPointer<QWidget> screen, ProviderContainer* container, std::vector<Item> trackedItems,
                          Navigate push) {
  std::vector<Item> candidates = reorderCandidates(trackedItems);
  if (candidates.empty()) {
    showAppSnackBar(QStringLiteral("Nothing is low on stock"), kThemeSnackBar, std::chrono::seconds(4));
    co_return;
  }
  const std::optional<Supplier> supplier = co_await showSupplierPicker(screen, container);
  if (!supplier || !screen) co_return;

  // The dialog is a child of the screen and is deleted with it, hence the guarded pointer across
  // the wait.
  QPointer<ReorderDialog> dialog = new ReorderDialog(std::move(candidates), supplier->name, screen);
  const int code = co_await awaitDialog(dialog.data());
  // Read before deleteLater. A cancelled or destroyed dialog gives an empty list, which ends the
  // flow below.
  OrderQuantities quantities = dialog && code == QDialog::Accepted ? dialog->result() : OrderQuantities{};
  if (dialog) dialog->deleteLater();
  if (quantities.empty() || !screen) co_return;

  const std::int64_t orderId =
      co_await container->read(purchaseOrderRepositoryProvider)->createWithLines(supplier->id, std::move(quantities));
  if (!screen) co_return;
  const QPointer<SnackBarMessenger> messenger = scaffoldMessengerKey();
  if (!messenger) co_return;
  messenger->show(QStringLiteral("Draft PO #%1 created for %2").arg(orderId).arg(supplier->name), kThemeSnackBar,
                  std::chrono::seconds(3));
  if (messenger->current()) {
    // The action can be pressed after this coroutine has ended, so it holds its own copies of push
    // and the location.
    messenger->current()->setAction(QStringLiteral("View"),
                                    [push, location = supplierLocation(supplier->id)] { push(location); });
  }
}

}  // namespace morvado
