/*
 * Shows the bill's order type as a chip with a menu for changing it. A menu choice only writes to
 * the billing controller; the chip follows when its listener calls refresh(), which reads all
 * state afresh. The bill, the feature switch and the theme lead to that same method, so it first
 * checks whether anything it draws has changed.
 */
#include "features/billing/presentation/order_type_selector.h"

#include "core/utils/subscription.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_mode_notifier.h"
#include "features/billing/data/billing_controller.h"
#include "features/settings/data/order_type_settings.h"

#include <QMenu>

namespace morvado {

namespace {

// Muted colours for the chip while no order type is chosen, one for each theme.
constexpr QRgb kOrderTypeMutedLight = 0xFF555A91;
constexpr QRgb kOrderTypeMutedDark = 0xFF94A3B8;

QString orderTypeIcon(std::optional<OrderType> type) {
  if (!type) return QStringLiteral("room_service");
  switch (*type) {
    case OrderType::dineIn:
      return QStringLiteral("restaurant");
    case OrderType::takeaway:
      return QStringLiteral("shopping_bag");
    case OrderType::delivery:
      return QStringLiteral("delivery_dining");
  }
  // Reached only by a value outside the three enumerators. The switch has no default, so a
  // compiler can warn when a new type lacks an icon.
  return {};
}

}  // namespace

QString orderTypeLabel(std::optional<OrderType> type) {
  // Dereferencing picks the overload for a plain OrderType, so this does not call itself.
  return type ? orderTypeLabel(*type) : QStringLiteral("Order type");
}

OrderTypeSelector::OrderTypeSelector(ProviderContainer& container, bool compact, QWidget* parent)
    : QToolButton(parent), container_(container), compact_(compact), choices_(new QMenu(this)) {
  setObjectName(QStringLiteral("orderTypeSelector"));
  setToolTip(QStringLiteral("Order type"));
  setPopupMode(QToolButton::InstantPopup);
  setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
  setIconSize(QSize(18, 18));
  setMenu(choices_);
  for (OrderType type : {OrderType::dineIn, OrderType::takeaway, OrderType::delivery}) {
    QAction* entry = choices_->addAction(orderTypeLabel(type));
    // The stored form of the type travels with the entry, and refresh() turns it back into a type
    // to choose the icon and the tick.
    entry->setData(orderTypeStorage(type));
    connect(entry, &QAction::triggered, this,
            [this, type] { container_.notifier(billingControllerProvider)->setOrderType(type); });
  }
  // The callbacks capture `this`, so each subscription is tied to the button's lifetime and cannot
  // call into a destroyed one.
  keepUntilDestroyed(this, container_.listen(billingControllerProvider, [this](const BillingState&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(orderTypeEnabledProvider, [this](bool) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(themeModeProvider, [this](bool) { refresh(); }));
  refresh();
}

void OrderTypeSelector::refresh() {
  // Comes before the early return: switching the feature on or off changes nothing in Look, so
  // further down it would be skipped.
  setVisible(container_.read(orderTypeEnabledProvider));
  const std::optional<OrderType> type = container_.read(billingControllerProvider).orderType;
  const bool dark = container_.read(themeModeProvider);
  // Every cart change comes here: the chip is drawn again only when its type or look changed.
  const Look look{type, dark, palette().color(QPalette::WindowText).rgba()};
  if (shown_ == look) return;
  shown_ = look;
  const QColor color = type ? AppTheme::primaryFor(dark) : QColor::fromRgba(dark ? kOrderTypeMutedDark : kOrderTypeMutedLight);
  // The border is the text colour at 40 percent opacity.
  QColor border = color;
  border.setAlphaF(0.4f);
  setIcon(materialIcon(orderTypeIcon(type), 18, IconStyle::outlined, color));
  setText(orderTypeLabel(type));
  setStyleSheet(QStringLiteral("QToolButton { color: %1; border: 1px solid %2; border-radius: 8px; padding: 4px 8px; }"
                               " QToolButton::menu-indicator { image: none; }")
                    .arg(color.name(QColor::HexArgb), border.name(QColor::HexArgb)));
  for (QAction* entry : choices_->actions()) {
    const std::optional<OrderType> entryType = orderTypeFromStorage(entry->data().toString());
    entry->setIcon(materialIcon(orderTypeIcon(entryType), 18, IconStyle::outlined, palette().color(QPalette::WindowText)));
    // An action has to be checkable before a tick can show. With no type chosen, no entry equals
    // it and none is ticked.
    entry->setCheckable(true);
    entry->setChecked(entryType == type);
  }
  if (compact_) setToolButtonStyle(Qt::ToolButtonIconOnly);
}

}  // namespace morvado
