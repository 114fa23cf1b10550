// "Purchase orders": every order as a card, filtered by Drafts, Received or
// All (drafts first), with the new-order flow: pick a supplier, then an item.
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/database/generated/purchase_orders_table.h"
#include "core/database/generated/suppliers_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace morvado {

class PurchaseOrderCard;

class PurchaseOrdersScreen : public QWidget {
  Q_OBJECT

 public:
  explicit PurchaseOrdersScreen(ProviderContainer& container, QWidget* parent = nullptr);

  // "draft", "received" or none for all.
  std::optional<QString> filter() const { return filter_; }
  QPushButton* draftsChip() const { return drafts_; }
  QPushButton* receivedChip() const { return received_; }
  QPushButton* allChip() const { return all_; }
  QPushButton* newOrderButton() const { return newOrder_; }
  QPushButton* suppliersButton() const { return suppliers_; }
  std::vector<PurchaseOrderCard*> cards() const;
  QString emptyText() const;

 private:
  void setFilter(std::optional<QString> status);
  void showOrders();
  static Task<void> newOrder(QPointer<PurchaseOrdersScreen> self);

  ProviderContainer& container_;
  std::optional<QString> filter_;
  std::optional<std::vector<PurchaseOrder>> orders_;
  std::map<std::int64_t, Supplier> suppliersById_;
  QLabel* state_;
  QWidget* chipsRow_;
  QPushButton* drafts_;
  QPushButton* received_;
  QPushButton* all_;
  QVBoxLayout* list_;
  QLabel* empty_;
  QPushButton* newOrder_;
  QPushButton* suppliers_;
  Subscription ordersWatch_;
  Subscription balancesWatch_;
};

}  // namespace morvado
