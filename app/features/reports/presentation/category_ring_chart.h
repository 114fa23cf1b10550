// Sales by category as a ring: one section per category in the order given,
// coloured blue, purple, orange, green, red, teal and round again, each titled
// with its share in whole percent ("0%" for all when nothing sold); below it a
// legend of the names with their colours.
#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace morvado {

QColor categoryRingColor(int index);

class CategoryRingChart : public QWidget {
 public:
  CategoryRingChart(std::vector<double> values, QStringList names, QColor legendText, QWidget* parent = nullptr);

  QStringList sectionTitles() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF ringArea() const;

  std::vector<double> values_;
  QStringList names_;
  QColor legendText_;
};

}  // namespace morvado
