// Sales by category as a ring: one section per category in the order given,
// coloured blue, purple, orange, green, red, teal and round again, each titled
// with its share in whole percent ("0%" for all when nothing sold). Its legend
// is a line of its own under it that scrolls sideways, however many there are.
//
//   column->addWidget(new CategoryRingChart(values), 1);
//   column->addWidget(categoryRingLegend(names, dark));
#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace morvado {

QColor categoryRingColor(int index);

class CategoryRingChart : public QWidget {
 public:
  explicit CategoryRingChart(std::vector<double> values, QWidget* parent = nullptr);

  QStringList sectionTitles() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF ringArea() const;

  std::vector<double> values_;
};

// The names with their section's colour, 60 px high, scrolling sideways when wider than its place.
QWidget* categoryRingLegend(const QStringList& names, bool dark, QWidget* parent = nullptr);

}  // namespace morvado
