#include "core/widgets/widget_key.h"

namespace morvado {

std::optional<QRect> WidgetKey::rectInWindow() const {
  QWidget* widget = widget_.data();
  if (widget == nullptr || !widget->isVisible() || widget->size().isEmpty()) return std::nullopt;
  const QPoint topLeft = widget->mapTo(widget->window(), QPoint(0, 0));
  return QRect(topLeft, widget->size());
}

}  // namespace morvado
