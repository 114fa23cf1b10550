// The blank lines fed before the cut: minus, the count, plus and what it means.
// The holder keeps the count within 0..15; the buttons stop at the ends.
#pragma once

#include "core/providers/provider_container.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace morvado {

class EndFeedLinesControl : public QWidget {
  Q_OBJECT

 public:
  explicit EndFeedLinesControl(ProviderContainer& container, QWidget* parent = nullptr);

  QPushButton* minusButton() const { return minus_; }
  QPushButton* plusButton() const { return plus_; }
  QString caption() const;

 private:
  void showLines(int lines);

  QPushButton* minus_;
  QLabel* count_;
  QPushButton* plus_;
  QLabel* caption_;
};

}  // namespace morvado
