/*
 * Paints a turning arc from a single looping animation whose value runs from 0 to 1. Each new
 * value only requests a repaint; paintEvent derives the arc's length and position from that value
 * alone. Showing the widget starts the animation and hiding it stops it, so a hidden indicator
 * causes no repaints.
 */
#include "core/widgets/circular_progress_indicator.h"

#include <QPainter>
#include <QtMath>

namespace morvado {

namespace {

constexpr int kTurnMs = 1400;
constexpr double kShortestArc = 20;   // degrees
constexpr double kLongestArc = 270;
// With the tail catching up by the arc's shrinkage, a turn ends where it began.
constexpr double kTurnDegrees = 360 + 360 - (kLongestArc - kShortestArc);

}  // namespace

CircularProgressIndicator::CircularProgressIndicator(int diameter, int strokeWidth, QWidget* parent)
    : QWidget(parent), strokeWidth_(strokeWidth), turn_(new QVariantAnimation(this)) {
  setFixedSize(diameter, diameter);
  turn_->setStartValue(0.0);
  turn_->setEndValue(1.0);
  turn_->setDuration(kTurnMs);
  turn_->setLoopCount(-1);
  connect(turn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void CircularProgressIndicator::setColor(const QColor& color) {
  color_ = color;
  update();
}

void CircularProgressIndicator::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  turn_->start();
}

void CircularProgressIndicator::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  turn_->stop();
}

void CircularProgressIndicator::paintEvent(QPaintEvent*) {
  const double phase = turn_->currentValue().toDouble();
  // The arc grows over the first half of a turn and shrinks over the second.
  const double growth = qSin(phase * M_PI);
  const double span = kShortestArc + (kLongestArc - kShortestArc) * growth * growth;
  // Qt measures angles anticlockwise, so 90 is the top and subtracting turns clockwise. The last
  // term is 0 at half a turn, where the span is 270, so nothing jumps there. At the end it is 250:
  // 90 - 470 - 250 = -630, the same angle as 90.
  const double start = 90 - phase * kTurnDegrees - (phase < 0.5 ? 0 : (kLongestArc - span));
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(color_.value_or(palette().color(QPalette::Highlight)), strokeWidth_);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  // The pen is centred on its path, so half the stroke would otherwise fall outside the widget.
  const double inset = strokeWidth_ / 2.0;
  const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  // drawArc counts in sixteenths of a degree; a negative span runs clockwise.
  painter.drawArc(ring, qRound(start * 16), qRound(-span * 16));
}

}  // namespace morvado
