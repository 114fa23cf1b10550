// One supplier's page: what was bought from and paid to it, what the shop owes,
// its details, its purchase orders and its payments, and the actions on it.
// It follows the balances list, so it shows "Supplier not found" once the
// supplier is gone.
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/database/generated/purchase_orders_table.h"
#include "core/database/generated/supplier_payments_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "features/purchases/data/supplier_repository.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace morvado {

class PurchaseOrderCard;

class SupplierDetailScreen : public QWidget {
  Q_OBJECT

 public:
  SupplierDetailScreen(ProviderContainer& container, std::int64_t supplierId, QWidget* parent = nullptr);

  std::int64_t supplierId() const { return supplierId_; }
  QString titleText() const;
  QString stateText() const;  // "Supplier not found", or empty
  // "Purchased", "Paid" and the balance as shown, with the balance's caption last.
  QStringList statValues() const;
  QString openingBalanceText() const;
  QStringList detailTexts() const { return detailTexts_; }
  QPushButton* editButton() const { return edit_; }
  QAction* activeAction() const { return toggleActive_; }
  QAction* deleteAction() const { return delete_; }
  QPushButton* newOrderButton() const { return newOrder_; }
  QPushButton* payButton() const { return pay_; }
  QTabWidget* tabs() const { return tabs_; }
  std::vector<PurchaseOrderCard*> orderCards() const;
  // "amount | date · mode[ · note][ · by staff]" per payment, newest first.
  QStringList paymentTexts() const { return paymentTexts_; }
  std::vector<QPushButton*> paymentDeleteButtons() const { return paymentDeletes_; }

 private:
  void showBalances(const std::vector<SupplierBalance>& balances);
  void showSupplier(const SupplierBalance& balance);
  void showOrders(const std::vector<PurchaseOrder>& orders);
  void showPayments(const std::vector<SupplierPayment>& payments);
  static Task<void> deleteSupplier(QPointer<SupplierDetailScreen> self);
  static Task<void> newOrder(QPointer<SupplierDetailScreen> self);
  static Task<void> deletePayment(QPointer<SupplierDetailScreen> self, SupplierPayment payment);

  ProviderContainer& container_;
  std::int64_t supplierId_;
  std::optional<SupplierBalance> shown_;
  QLabel* title_;
  QLabel* state_;
  QWidget* content_;
  QPushButton* edit_;
  QToolButton* menu_;
  QAction* toggleActive_;
  QAction* delete_;
  QLabel* purchased_;
  QLabel* paid_;
  QLabel* balance_;
  QLabel* balanceCaption_;
  QLabel* opening_;
  QVBoxLayout* details_;
  QPushButton* newOrder_;
  QPushButton* pay_;
  QTabWidget* tabs_;
  QVBoxLayout* orders_;
  QLabel* noOrders_;
  QVBoxLayout* payments_;
  QLabel* noPayments_;
  QStringList detailTexts_;
  QStringList paymentTexts_;
  std::vector<QPushButton*> paymentDeletes_;
  Subscription balancesWatch_;
  Subscription ordersWatch_;
  Subscription paymentsWatch_;
};

}  // namespace morvado
