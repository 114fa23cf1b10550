// A filter chip of the floor and the kitchen display: a dot in the colour of
// what it filters (none for "All"), its text with the count, marked while its
// filter is on.
//
//   auto* chip = new FilterChip(QColor::fromRgba(stageColor(stage, dark)), this);
//   chip->setText(QStringLiteral("Running (3)"));
#pragma once

#include <QColor>
#include <QPushButton>

#include <optional>

namespace morvado {

class FilterChip : public QPushButton {
  Q_OBJECT

 public:
  explicit FilterChip(std::optional<QColor> dot, QWidget* parent = nullptr);
};

}  // namespace morvado
