/*
 * Paints the ring and builds its legend, two separate widgets tied together only by position:
 * section i and name i share categoryRingColor(i). Values and names must therefore be passed in
 * the same order. Each paint works out the total, the spans and the titles afresh from values_,
 * which stays as the constructor received it. When the total is not above zero, the ring is cut
 * into equal parts instead of dividing by it.
 */
#include "features/reports/presentation/category_ring_chart.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include <cmath>
#include <numeric>

namespace morvado {

namespace {

constexpr double kRingOuterRadius = 80;
constexpr double kRingHoleRadius = 40;
constexpr int kRingLegendHeight = 60;

}  // namespace

// Six colours, then round again: index 6 is blue like index 0, and 7 purple like 1.
QColor categoryRingColor(int index) {
  static const QColor palette[] = {QColor(0x21, 0x96, 0xF3), QColor(0x9C, 0x27, 0xB0), QColor(0xFF, 0x98, 0x00),
                                   QColor(0x4C, 0xAF, 0x50), QColor(0xF4, 0x43, 0x36), QColor(0x00, 0x96, 0x88)};
  return palette[index % 6];
}

CategoryRingChart::CategoryRingChart(std::vector<double> values, QWidget* parent)
    : QWidget(parent), values_(std::move(values)) {
  setObjectName(QStringLiteral("categoryRingChart"));
  setMinimumHeight(static_cast<int>(2 * kRingOuterRadius + 16));
}

// Each share is rounded by itself, so the titles need not add up to 100: three equal values give
// "33%" three times.
QStringList CategoryRingChart::sectionTitles() const {
  const double total = std::accumulate(values_.begin(), values_.end(), 0.0);
  QStringList titles;
  for (double value : values_) {
    titles << (total > 0 ? QString::number(value / total * 100, 'f', 0) : QStringLiteral("0")) + QLatin1Char('%');
  }
  return titles;
}

// The square around the ring, centred in the widget. At the minimum height of 176 the top is (176
// - 160) / 2 = 8; a lower widget would keep the top at 0 and lose the ring's bottom.
QRectF CategoryRingChart::ringArea() const {
  const double side = 2 * kRingOuterRadius;
  const double top = std::max(0.0, (height() - side) / 2);
  return QRectF(width() / 2.0 - kRingOuterRadius, top, side, side);
}

void CategoryRingChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF ring = ringArea();
  const double total = std::accumulate(values_.begin(), values_.end(), 0.0);
  const QStringList titles = sectionTitles();
  const int count = static_cast<int>(values_.size());
  // Qt counts angles in degrees anticlockwise from three o'clock, so 90 is the top and negative
  // spans run clockwise. Values 50, 30 and 20 span 180, 108 and 72 degrees, the first from 90 down
  // to -90, the right half.
  double start = 90;
  for (int i = 0; i < count; ++i) {
    // Nothing sold: equal sections, so the ring still shows every category.
    const double span = total > 0 ? std::max(values_[i], 0.0) / total * 360 : 360.0 / count;
    // The outline follows the outer arc clockwise, crosses to the hole's edge, returns along it
    // anticlockwise and closes back at the start. The hole's square is the ring's, inset by 40 on
    // each side.
    QPainterPath section;
    section.arcMoveTo(ring, start);
    section.arcTo(ring, start, -span);
    const QRectF hole = ring.adjusted(kRingOuterRadius - kRingHoleRadius, kRingOuterRadius - kRingHoleRadius,
                                      kRingHoleRadius - kRingOuterRadius, kRingHoleRadius - kRingOuterRadius);
    section.arcTo(hole, start - span, span);
    section.closeSubpath();
    // The background-coloured line parts neighbouring sections. A lone section has no neighbour
    // and gets width 0, which Qt draws as a one-pixel line.
    painter.setPen(QPen(palette().color(QPalette::Base), count > 1 ? 2 : 0));
    painter.setBrush(categoryRingColor(i));
    painter.drawPath(section);
    // The title sits halfway through the span and halfway between hole and rim, at radius 60. The
    // sine is subtracted because screen y grows downwards.
    const double middle = (start - span / 2) * M_PI / 180;
    const double radius = (kRingOuterRadius + kRingHoleRadius) / 2;
    const QPointF at(ring.center().x() + radius * std::cos(middle), ring.center().y() - radius * std::sin(middle));
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(11);
    painter.setFont(bold);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(at.x() - 20, at.y() - 8, 40, 16), Qt::AlignCenter, titles[i]);
    start -= span;
  }
}

QWidget* categoryRingLegend(const QStringList& names, bool dark, QWidget* parent) {
  const QColor ink = dark ? QColor(255, 255, 255, 179) : QColor(0, 0, 0, 222);
  auto* line = new QWidget;
  line->setObjectName(QStringLiteral("categoryLegendLine"));
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  for (int i = 0; i < names.size(); ++i) {
    auto* swatch = new QLabel(line);
    swatch->setObjectName(QStringLiteral("categoryLegendSwatch"));
    swatch->setFixedSize(12, 12);
    swatch->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(categoryRingColor(i).name()));
    row->addWidget(swatch);
    row->addSpacing(4);
    auto* name = new QLabel(names[i], line);
    name->setObjectName(QStringLiteral("categoryLegendName"));
    // HexArgb keeps the ink's alpha, which the plain name() would drop.
    name->setStyleSheet(QStringLiteral("font-size: 12px; color: %1; background: transparent; border: none;")
                            .arg(ink.name(QColor::HexArgb)));
    row->addWidget(name);
    row->addSpacing(16);
  }
  // Takes up the spare width so that a few names stay together at the left.
  row->addStretch();
  auto* strip = new QScrollArea(parent);
  strip->setObjectName(QStringLiteral("categoryLegend"));
  strip->setFrameShape(QFrame::NoFrame);
  strip->setWidgetResizable(true);
  strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  strip->setWidget(line);
  strip->setFixedHeight(kRingLegendHeight);
  return strip;
}

}  // namespace morvado
