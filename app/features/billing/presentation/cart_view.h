// CartView: the bill being rung up — a header with the item count, one row
// per line with its quantity and price controls, and the totals with the bill
// discount and the pay row. It changes the cart only through the controller.
// Up and Down move the selected line (clamped at the ends).
#pragma once

#include "core/providers/provider_container.h"
#include "features/billing/data/billing_state.h"
#include "features/billing/presentation/cart_view_line_row.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace morvado {

class BillingPayActionsRow;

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
  // Keeps one row per line: rows of lines that went are removed, new lines get
  // a row at their place, and the others show their line again in place.
  void showLines(const BillingState& cart);
  static constexpr std::size_t kMostSpareRows = 40;
  void setAside(std::size_t index);
  CartViewLineRow* takeSpareRow();
  void onLineAction(CartLineAction action, CartItem line);
  void showTotals(const BillingState& cart);
  void select(std::optional<int> line);
  void openDiscount();

  ProviderContainer& container_;
  QLabel* countPill_;
  QWidget* emptyState_;
  QScrollArea* scroll_;
  QWidget* linesHost_;
  QVBoxLayout* lines_;
  std::vector<CartViewLineRow*> rows_;
  // Rows of lines that went, hidden, for the lines that come.
  std::vector<CartViewLineRow*> spareRows_;
  QWidget* totals_;
  BillingPayActionsRow* payRow_;
  std::optional<int> selected_;
  std::int64_t lastShownCount_ = 0;
};

}  // namespace morvado
