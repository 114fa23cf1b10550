// The welcome tour's overlay: dims everything but a rounded cut-out around the
// highlighted control and shows the step's card beside it. Clicks outside the
// card reach nothing below.
#pragma once

#include "core/onboarding/spotlight_tour.h"
#include "core/widgets/material_icon.h"

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QWidget>

namespace morvado {

class SpotlightTourOverlay : public QWidget {
  Q_OBJECT

 public:
  explicit SpotlightTourOverlay(QWidget* parent);

  // `target` in this widget's coordinates; `index` counts from 0.
  void showStep(const SpotlightTourStep& step, int index, int count, const QRect& target, const QColor& brand);

  QWidget* card() const { return card_; }
  QPushButton* nextButton() const { return next_; }
  QPushButton* skipButton() const { return skip_; }
  const QLabel* counterLabel() const { return counter_; }
  const QLabel* titleLabel() const { return title_; }

 Q_SIGNALS:
  void nextClicked();
  void skipClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeCard();

  QRect target_;
  QColor brand_;
  QWidget* card_;
  MaterialIcon* icon_;
  QLabel* title_;
  QLabel* body_;
  QLabel* counter_;
  QPushButton* skip_;
  QPushButton* next_;
};

}  // namespace morvado
