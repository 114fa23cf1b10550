/*
 * Draws daily revenues as a line over a shaded area, with a grid, axis labels and a tooltip for
 * the nearest day. plotArea() and pointAt() turn a day index and its revenue into pixels from the
 * widget's current size, so no geometry is stored. nearestIndex() runs the same horizontal mapping
 * backwards, so a change to one needs the matching change in the other.
 */
#include "features/reports/presentation/daily_sales_line_chart.h"


#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace morvado {

namespace {

constexpr double kChartLeftAxis = 48;
constexpr double kChartBottomAxis = 28;
constexpr double kChartTopRoom = 8;
constexpr double kChartRightRoom = 12;
constexpr int kChartAxisFontPx = 10;
constexpr double kChartLineWidth = 3;
constexpr double kChartDotRadius = 3.5;
// Also the number of grid lines. It must be at least 2, since labels and grid divide by one less.
constexpr int kChartLeftLabels = 5;

double revenueOf(const DailySalesPoint& point) { return point.totalRevenue.rupees(); }

QColor chartAccent(bool dark) { return dark ? QColor(0x9B, 0xA3, 0xFF) : QColor(0x1A, 0x22, 0x7F); }

QColor chartMuted(bool dark) { return dark ? QColor(0x94, 0xA3, 0xB8) : QColor(0x55, 0x5A, 0x91); }

}  // namespace

// Adding 5 before the integer division rounds up: 8 days give 13 / 6 = 2, 30 days give 35 / 6 = 5.
// The cap takes effect from 187 days on.
int dailySalesLabelStep(int days) {
  if (days <= 7) return 1;
  return std::clamp((days + 5) / 6, 1, 31);
}

QString compactSalesAmount(double amount) {
  if (amount >= 1'000'000) return QString::number(amount / 1'000'000, 'f', 1) + QLatin1Char('M');
  if (amount >= 1'000) return QString::number(amount / 1'000, 'f', 1) + QLatin1Char('K');
  return QString::number(amount, 'f', 0);
}

DailySalesLineChart::DailySalesLineChart(std::vector<DailySalesPoint> series, bool isDark, QString currencySymbol,
                                         QWidget* parent)
    : QWidget(parent), series_(std::move(series)), isDark_(isDark), currencySymbol_(std::move(currencySymbol)) {
  setObjectName(QStringLiteral("dailySalesLineChart"));
  setMouseTracking(true);
  setMinimumHeight(120);
}

// Stays above 0 even for an empty series, because pointAt() divides by it. A best day of 800 gives
// about 920.
double DailySalesLineChart::maximumY() const {
  double top = 0;
  for (const DailySalesPoint& point : series_) top = std::max(top, revenueOf(point));
  return top > 0 ? top * 1.15 : 1;
}

QStringList DailySalesLineChart::leftAxisLabels() const {
  QStringList labels;
  const double top = maximumY();
  for (int i = 0; i < kChartLeftLabels; ++i) {
    labels << currencySymbol_ + compactSalesAmount(top * i / (kChartLeftLabels - 1));
  }
  return labels;
}

std::vector<std::pair<int, QString>> DailySalesLineChart::bottomAxisLabels() const {
  const int n = static_cast<int>(series_.size());
  const int step = dailySalesLabelStep(n);
  std::vector<std::pair<int, QString>> labels;
  for (int i = 0; i < n; ++i) {
    // 30 days have step 5 and label the indices 0, 5, 10, 15, 20, 25 and 29; the last is kept
    // although it is off the step.
    if (n > 7 && i % step != 0 && i != n - 1) continue;
    labels.emplace_back(i, series_[i].date.toString(QStringLiteral("d/M")));
  }
  return labels;
}

// Both sides are at least 1 pixel, so nearestIndex() cannot divide by zero in a very narrow
// widget.
QRectF DailySalesLineChart::plotArea() const {
  return QRectF(kChartLeftAxis, kChartTopRoom, std::max(1.0, width() - kChartLeftAxis - kChartRightRoom),
                std::max(1.0, height() - kChartTopRoom - kChartBottomAxis));
}

// A single day has maxX 1, which avoids a division by zero and puts it at the left edge. `index`
// must lie within the series.
QPointF DailySalesLineChart::pointAt(int index, const QRectF& plot) const {
  const int n = static_cast<int>(series_.size());
  const double maxX = n > 1 ? n - 1 : 1;
  const double x = plot.left() + plot.width() * index / maxX;
  const double y = plot.bottom() - plot.height() * revenueOf(series_[index]) / maximumY();
  return {x, y};
}

// Rounds to the nearest day: 8 days on a 420 pixel plot stand 60 pixels apart, so 100 pixels in is
// 1.67 and gives index 2. Positions outside the plot give the first or last day, an empty series
// -1.
int DailySalesLineChart::nearestIndex(double x) const {
  const int n = static_cast<int>(series_.size());
  if (n == 0) return -1;
  const QRectF plot = plotArea();
  const double maxX = n > 1 ? n - 1 : 1;
  const int index = static_cast<int>(std::lround((x - plot.left()) / plot.width() * maxX));
  return std::clamp(index, 0, n - 1);
}

void DailySalesLineChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF plot = plotArea();
  QFont axisFont = font();
  axisFont.setPixelSize(kChartAxisFontPx);
  painter.setFont(axisFont);
  const QColor muted = chartMuted(isDark_);
  const QColor grid = isDark_ ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 31);

  const QStringList left = leftAxisLabels();
  for (int i = 0; i < left.size(); ++i) {
    const double y = plot.bottom() - plot.height() * i / (left.size() - 1);
    painter.setPen(QPen(grid, 1));
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    painter.setPen(muted);
    painter.drawText(QRectF(0, y - 8, kChartLeftAxis - 6, 16), Qt::AlignRight | Qt::AlignVCenter, left[i]);
  }
  for (const auto& [index, text] : bottomAxisLabels()) {
    const QPointF at = pointAt(index, plot);
    painter.setPen(muted);
    painter.drawText(QRectF(at.x() - 24, plot.bottom() + 8, 48, 14), Qt::AlignHCenter | Qt::AlignTop, text);
  }
  // An empty series still shows grid and amounts, but the code below reads the first point.
  if (series_.empty()) return;

  const int n = static_cast<int>(series_.size());
  QPainterPath line(pointAt(0, plot));
  for (int i = 1; i < n; ++i) {
    const QPointF to = pointAt(i, plot);
    if (!isCurved()) {
      line.lineTo(to);
      continue;
    }
    // A Catmull-Rom segment as a cubic, kept inside the vertical range of its two points so a curve never dips
    // below zero between two quiet days.
    const QPointF from = pointAt(i - 1, plot);
    // The first and last segments lack an outer neighbour, so their own end point stands in for
    // it.
    const QPointF before = pointAt(std::max(i - 2, 0), plot);
    const QPointF after = pointAt(std::min(i + 1, n - 1), plot);
    const double low = std::min(from.y(), to.y());
    const double high = std::max(from.y(), to.y());
    QPointF c1 = from + (to - before) / 6.0;
    QPointF c2 = to - (after - from) / 6.0;
    // Two equal days in a row have low == high, so the segment between them is flat.
    c1.setY(std::clamp(c1.y(), low, high));
    c2.setY(std::clamp(c2.y(), low, high));
    line.cubicTo(c1, c2, to);
  }
  const QColor accent = chartAccent(isDark_);
  // The area is closed on a copy, so the stroke of `line` does not run down to the axis and back.
  QPainterPath area = line;
  area.lineTo(pointAt(n - 1, plot).x(), plot.bottom());
  area.lineTo(pointAt(0, plot).x(), plot.bottom());
  area.closeSubpath();
  QColor fill = accent;
  fill.setAlphaF(0.12);
  painter.fillPath(area, fill);
  painter.setPen(QPen(accent, kChartLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(line);
  if (showsDots()) {
    // Set only after drawPath(), which would otherwise fill the curve with the solid accent.
    painter.setBrush(accent);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) painter.drawEllipse(pointAt(i, plot), kChartDotRadius, kChartDotRadius);
  }
}

bool DailySalesLineChart::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    // Only the horizontal position counts, so the tooltip also answers far above or below the
    // line.
    const int index = nearestIndex(help->pos().x());
    if (index >= 0) {
      const DailySalesPoint& point = series_[index];
      QToolTip::showText(help->globalPos(),
                         point.date.toString(QStringLiteral("d/M")) + QStringLiteral("\n") + currencySymbol_ +
                             QString::fromStdString(point.totalRevenue.decimalText()),
                         this);
    }
    return true;
  }
  return QWidget::event(event);
}

}  // namespace morvado
