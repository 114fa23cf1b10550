// OrderTypeSelector: the footer chip that marks the bill dine-in, takeaway or
// delivery, for shops that ask for the order type. The type lives in the cart.
#pragma once

#include "core/providers/provider_container.h"
#include "domain/order_type.h"

#include <QRgb>
#include <QString>
#include <QToolButton>

#include <optional>

class QMenu;

namespace morvado {

// "Order type" for none, else "Dine-in", "Takeaway" or "Delivery".
QString orderTypeLabel(std::optional<OrderType> type);

class OrderTypeSelector : public QToolButton {
 public:
  OrderTypeSelector(ProviderContainer& container, bool compact, QWidget* parent = nullptr);

  // The pop-up's entries: dine-in, takeaway, delivery.
  QMenu* choices() const { return choices_; }

 private:
  struct Look {
    std::optional<OrderType> type;
    bool dark = false;
    QRgb ink = 0;
    bool operator==(const Look&) const = default;
  };

  void refresh();

  ProviderContainer& container_;
  bool compact_;
  QMenu* choices_;
  std::optional<Look> shown_;
};

}  // namespace morvado
