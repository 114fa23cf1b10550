// CartViewLineRow: one line of the cart view — quantity steps, name, price,
// tax and discount note, total and remove. It shows a changed line in place and
// touches only the parts whose text or colour changed, so an edit to one line
// leaves the other rows of the cart alone.
#pragma once

#include "core/utils/currency.h"
#include "core/widgets/card.h"
#include "features/billing/data/cart_item.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace morvado {

class ElidedLabel;

// The tax and discount note under a line's name; empty when it has neither.
QString cartLineNote(const CartItem& line, const QString& formattedDiscount);

enum class CartLineAction { up, quantity, down, price, remove };

class CartViewLineRow : public Card {
 public:
  using OnAction = std::function<void(CartLineAction, const CartItem&)>;
  CartViewLineRow(OnAction onAction, QWidget* parent);

  void showLine(const CartItem& line, int index, const CurrencyFormatter& money, const QColor& accent,
                const QColor& ink);
  const CartItem& line() const { return line_; }
  // The cart tells its lines apart by item id and name.
  bool isLineOf(const CartItem& other) const;
  void setSelected(bool selected, const QColor& accent);

 private:
  struct Shown {
    QString quantity;
    QString name;
    QString price;
    QString note;
    QString total;
    QColor accent;
    QColor ink;
    bool operator==(const Shown&) const = default;
  };
  void show(const Shown& next);

  OnAction onAction_;
  CartItem line_;
  Shown shown_;
  std::optional<bool> selected_;
  QToolButton* up_;
  QToolButton* quantity_;
  QToolButton* down_;
  ElidedLabel* name_;
  QToolButton* price_;
  QVBoxLayout* nameColumn_;
  QLabel* note_ = nullptr;
  QLabel* total_;
};

}  // namespace morvado
