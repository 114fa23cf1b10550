// "Suppliers": what the shop owes in total and each supplier with its orders
// and balance, searched by name, phone, contact or GSTIN, optionally only those
// owed and with the inactive ones.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "features/purchases/data/supplier_repository.h"

#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace morvado {

// The balance at a row's end: "Settled", or the amount with "you owe" or "advance".
struct SupplierDueText {
  QString amount;   // empty when settled
  QString caption;  // "Settled", "you owe", "advance"
};
SupplierDueText supplierDueText(Money balance, const QString& formattedMagnitude);

class SuppliersScreen : public QWidget {
  Q_OBJECT

 public:
  explicit SuppliersScreen(ProviderContainer& container, QWidget* parent = nullptr);

  QLineEdit* searchField() const { return search_; }
  QPushButton* balanceDueChip() const { return balanceDue_; }
  QPushButton* showInactiveChip() const { return showInactive_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* ordersButton() const { return orders_; }
  // "Suppliers", "Total you owe", "Open orders" as shown.
  QStringList statValues() const;
  // "name | facts | due" per supplier shown.
  QStringList rowTexts() const { return rowTexts_; }
  std::vector<QPushButton*> rows() const;
  QString emptyText() const;

 private:
  void showSuppliers();

  ProviderContainer& container_;
  std::optional<std::vector<SupplierBalance>> balances_;
  QLabel* state_;
  QWidget* content_;
  QLabel* suppliersStat_;
  QLabel* owedStat_;
  QLabel* openStat_;
  QLineEdit* search_;
  QPushButton* balanceDue_;
  QPushButton* showInactive_;
  QVBoxLayout* list_;
  QLabel* empty_;
  QPushButton* add_;
  QPushButton* orders_;
  QStringList rowTexts_;
  Subscription watching_;
};

}  // namespace morvado
