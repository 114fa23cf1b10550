#include "core/widgets/wrap_row.h"

#include <QResizeEvent>

#include <algorithm>

namespace morvado {

WrapRow::WrapRow(int spacing, QWidget* parent) : QWidget(parent), spacing_(spacing) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void WrapRow::addWidget(QWidget* widget) {
  widget->setParent(this);
  widgets_.push_back(widget);
  widget->show();
  updateGeometry();
}

int WrapRow::arrange(int width, bool apply) const {
  int x = 0;
  int y = 0;
  int rowHeight = 0;
  for (QWidget* widget : widgets_) {
    if (widget->isHidden()) continue;
    const QSize size = widget->sizeHint().expandedTo(widget->minimumSize());
    const int w = std::min(size.width(), std::max(width, 1));
    if (x > 0 && x + w > width) {
      x = 0;
      y += rowHeight + spacing_;
      rowHeight = 0;
    }
    if (apply) widget->setGeometry(x, y, w, size.height());
    x += w + spacing_;
    rowHeight = std::max(rowHeight, size.height());
  }
  return y + rowHeight;
}

int WrapRow::heightForWidth(int width) const { return arrange(width, false); }

QSize WrapRow::sizeHint() const {
  int width = 0;
  for (QWidget* widget : widgets_) {
    if (!widget->isHidden()) width += widget->sizeHint().expandedTo(widget->minimumSize()).width() + spacing_;
  }
  width = std::max(0, width - spacing_);
  return {width, arrange(width, false)};
}

// The widest widget by the tallest: a layout takes a minimum without asking the height for its width, so the
// height of one widget a row (what the narrowest width needs) would hold every parent that tall at any width.
// The height the row gets comes from heightForWidth.
QSize WrapRow::minimumSizeHint() const {
  QSize minimum(0, 0);
  for (QWidget* widget : widgets_) {
    if (!widget->isHidden()) minimum = minimum.expandedTo(widget->sizeHint().expandedTo(widget->minimumSize()));
  }
  return minimum;
}

bool WrapRow::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    arrange(width(), true);
  }
  return QWidget::event(event);
}

void WrapRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange(width(), true);
}

}  // namespace morvado
