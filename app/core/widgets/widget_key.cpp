/*
 * Looks up the keyed widget through a guarded pointer, so once that widget is destroyed there is
 * no rectangle and nothing is shown or scrolled.
 */
#include "core/widgets/widget_key.h"

#include <QScrollArea>
#include <QStackedWidget>

namespace morvado {

std::optional<QRect> WidgetKey::rectInWindow() const {
  QWidget* widget = widget_.data();
  if (widget == nullptr || !widget->isVisible() || widget->size().isEmpty()) return std::nullopt;
  const QPoint topLeft = widget->mapTo(widget->window(), QPoint(0, 0));
  return QRect(topLeft, widget->size());
}

void WidgetKey::bringIntoView() const {
  QWidget* widget = widget_.data();
  if (widget == nullptr) return;
  // Pages are switched before scrolling, since a scroll area can only aim at a widget whose page
  // is laid out. indexOf is -1 for a child that is not a page.
  for (QWidget* child = widget; child != nullptr && !child->isWindow(); child = child->parentWidget()) {
    QWidget* parent = child->parentWidget();
    if (auto* stack = qobject_cast<QStackedWidget*>(parent); stack && stack->indexOf(child) >= 0) {
      stack->setCurrentWidget(child);
    }
  }
  for (QWidget* up = widget->parentWidget(); up != nullptr && !up->isWindow(); up = up->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(up); area && area->widget() && area->widget()->isAncestorOf(widget)) {
      area->ensureWidgetVisible(widget);
    }
  }
}

}  // namespace morvado
