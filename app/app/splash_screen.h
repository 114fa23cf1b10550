// Shown while the register prepares its catalogue: the app icon pulsing, the
// name and a progress indicator, on a dark page.
#pragma once

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

namespace morvado {

class SplashScreen : public QWidget {
  Q_OBJECT

 public:
  explicit SplashScreen(QWidget* parent = nullptr);
};

// Stands in for the app icon when its picture cannot be loaded: a rounded
// square with a blue gradient and a white point-of-sale symbol.
class FallbackIcon : public QWidget {
  Q_OBJECT

 public:
  explicit FallbackIcon(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace morvado
