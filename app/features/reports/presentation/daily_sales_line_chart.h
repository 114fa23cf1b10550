// Daily revenue as a line chart: the dashboard's trend card and the reports'
// sales card draw their series with it. It only draws; the callers show their
// empty-state text instead when no day sold anything.
//
//   auto* chart = new DailySalesLineChart(stats.dailySeries, isDark, QStringLiteral("₹"), card);
#pragma once

#include "features/reports/data/daily_sales_series.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <utility>
#include <vector>

namespace morvado {

// Every day labelled up to 7 days; above, every k-th day (k = ceil(n / 6), at most 31) and the last one.
int dailySalesLabelStep(int days);
// 1.2M, 1.5K, 950: one decimal from a thousand on.
QString compactSalesAmount(double amount);

class DailySalesLineChart : public QWidget {
 public:
  DailySalesLineChart(std::vector<DailySalesPoint> series, bool isDark, QString currencySymbol,
                      QWidget* parent = nullptr);

  // The top of the vertical axis: the best day plus 15 %, or 1 when nothing sold.
  double maximumY() const;
  // Five amounts from 0 to maximumY(), each after the currency symbol.
  QStringList leftAxisLabels() const;
  // The day indices that carry a "d/M" label below the axis, with their texts.
  std::vector<std::pair<int, QString>> bottomAxisLabels() const;
  bool showsDots() const { return series_.size() < 15; }
  bool isCurved() const { return series_.size() > 2; }

  QSize sizeHint() const override { return {480, 240}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QRectF plotArea() const;
  QPointF pointAt(int index, const QRectF& plot) const;
  int nearestIndex(double x) const;

  std::vector<DailySalesPoint> series_;
  bool isDark_;
  QString currencySymbol_;
};

}  // namespace morvado
