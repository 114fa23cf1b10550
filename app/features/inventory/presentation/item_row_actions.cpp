#include "features/inventory/presentation/item_row_actions.h"

#include "core/widgets/material_icon.h"
#include "features/inventory/presentation/stock_colors.h"

#include <QHBoxLayout>
#include <QResizeEvent>

namespace morvado {

ItemRowActions::ItemRowActions(ItemRowActionHandlers handlers, QWidget* parent) : QWidget(parent) {
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(4, 0, 4, 0);
  line->setSpacing(0);
  line->setSizeConstraint(QLayout::SetNoConstraint);  // the table decides the cell's width
  const QColor muted = palette().color(QPalette::WindowText);
  struct Action {
    QString icon;
    QString tooltip;
    QString menuText;
    QColor color;
    std::function<void()> run;
  };
  const Action actions[] = {
      {QStringLiteral("label"), QStringLiteral("Print Label"), QStringLiteral("Print Label"), muted,
       handlers.printLabel},
      {QStringLiteral("edit"), QStringLiteral("Edit Product"), QStringLiteral("Edit"), muted, handlers.edit},
      {QStringLiteral("delete"), QStringLiteral("Delete Product"), QStringLiteral("Delete"), kStockRed,
       handlers.remove},
  };
  menu_ = new QMenu(this);
  for (const Action& action : actions) {
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setFixedSize(36, 36);
    button->setToolTip(action.tooltip);
    button->setIcon(materialIcon(action.icon, 20, IconStyle::outlined, action.color));
    connect(button, &QToolButton::clicked, this, action.run);
    line->addWidget(button);
    buttons_.push_back(button);
    QAction* entry =
        menu_->addAction(materialIcon(action.icon, 18, IconStyle::outlined, action.color), action.menuText);
    connect(entry, &QAction::triggered, this, action.run);
  }
  menuButton_ = new QToolButton(this);
  menuButton_->setAutoRaise(true);
  menuButton_->setFixedSize(36, 36);
  menuButton_->setToolTip(QStringLiteral("Actions"));
  menuButton_->setIcon(materialIcon(QStringLiteral("more_vert"), 20, IconStyle::outlined, muted));
  menuButton_->setPopupMode(QToolButton::InstantPopup);
  menuButton_->setMenu(menu_);
  line->addWidget(menuButton_);
  showFormFor(width());
}

void ItemRowActions::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  showFormFor(event->size().width());
}

void ItemRowActions::showFormFor(int width) {
  const bool roomy = width >= kButtonsFrom;
  for (QToolButton* button : buttons_) button->setVisible(roomy);
  menuButton_->setVisible(!roomy);
}

}  // namespace morvado
