// The scan mode's sidebar: the customer chip, the order summary with the
// amount due, and the quick-action tiles. It keeps no state of its own and is
// drawn again on every change of the cart, the shop profile or the currency.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace morvado {

class ScannerSidebar : public QWidget {
  Q_OBJECT

 public:
  explicit ScannerSidebar(ProviderContainer& container, QWidget* parent = nullptr);

  // The summary's rows as shown, label and amount: "Subtotal", "Tax", …, "TOTAL DUE".
  QList<QPair<QString, QString>> summaryRows() const;
  // The quick-action tile with this title.
  QPushButton* tile(const QString& title) const;

 signals:
  // "Print Last": the register reprints its last bill.
  void printLastRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  // The amount due in large type that shrinks until it fits the width.
  void fitTotal();

  ProviderContainer& container_;
  QLabel* subtotal_;
  QLabel* taxLabel_;
  QLabel* tax_;
  QLabel* discounts_;
  QWidget* countRow_;
  QLabel* countLabel_;
  QLabel* count_;
  QLabel* total_;
  QList<QPushButton*> tiles_;
};

}  // namespace morvado
