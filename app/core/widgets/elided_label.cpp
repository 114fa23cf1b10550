#include "core/widgets/elided_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>

#include <cmath>

namespace morvado {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

}  // namespace

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setText(text);
}

void ElidedLabel::setText(const QString& text) {
  full_ = text;
  elide();
  updateGeometry();
}

int ElidedLabel::horizontalExtra() const {
  const QMargins margins = contentsMargins();
  return margins.left() + margins.right() + 2 * margin();
}

// Whole pixels up from the text's exact width: given only the rounded width, the text would be cut.
QSize ElidedLabel::sizeHint() const {
  const int width = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(full_)));
  return {width + horizontalExtra(), QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
  const int shortest = full_.isEmpty() ? 0 : fontMetrics().horizontalAdvance(kEllipsis);
  return {shortest + horizontalExtra(), QLabel::minimumSizeHint().height()};
}

void ElidedLabel::elide() {
  const int room = contentsRect().width() - 2 * margin();
  const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, room);
  if (shown != QLabel::text()) QLabel::setText(shown);
  // Cut short, the whole text is one hover away; a tip set by the owner stays.
  const QString tip = shown == full_ ? QString() : full_;
  if (toolTip() == tipShown_ && tip != tipShown_) {
    setToolTip(tip);
    tipShown_ = tip;
  }
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

// A style sheet or font arriving later changes the text's width.
void ElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    elide();
    updateGeometry();
  }
}

}  // namespace morvado
