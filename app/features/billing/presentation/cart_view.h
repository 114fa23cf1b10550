// CartView: the bill being rung up — a header with the item count, one row
// per line with its quantity and price controls, and the totals with the bill
// discount and the pay row. It changes the cart only through the controller.
// Up and Down move the selected line (clamped at the ends).
#pragma once

#include "core/providers/provider_container.h"
#include "features/billing/data/billing_state.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace morvado {

class BillingPayActionsRow;

// The tax and discount note under a line's name; empty when it has neither.
QString cartLineNote(const CartItem& line, const QString& formattedDiscount);

class CartView : public QWidget {
 public:
  explicit CartView(ProviderContainer& container, QWidget* parent = nullptr);

  // The line rows, in cart order.
  QList<QWidget*> lineRows() const;
  std::optional<int> selectedLine() const { return selected_; }
  // The text of the named label ("subtotalValue", "taxLabel", "totalValue"...); empty when hidden.
  QString shownText(const QString& name) const;
  BillingPayActionsRow* payRow() const { return payRow_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void refresh();
  void rebuildLines(const BillingState& cart);
  QWidget* lineRow(const CartItem& line, int index);
  void showTotals(const BillingState& cart);
  void select(std::optional<int> line);
  void openDiscount();

  ProviderContainer& container_;
  QLabel* countPill_;
  QWidget* emptyState_;
  QScrollArea* scroll_;
  QWidget* linesHost_;
  QVBoxLayout* lines_;
  QWidget* totals_;
  BillingPayActionsRow* payRow_;
  std::optional<int> selected_;
  std::int64_t lastShownCount_ = 0;
};

}  // namespace morvado
