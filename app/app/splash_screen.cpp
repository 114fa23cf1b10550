#include "app/splash_screen.h"

#include "core/widgets/material_icon.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QSequentialAnimationGroup>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr int kIconSize = 96;
constexpr int kPulseMs = 1400;

}  // namespace

FallbackIcon::FallbackIcon(QWidget* parent) : QWidget(parent) { setFixedSize(kIconSize, kIconSize); }

void FallbackIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
  gradient.setColorAt(0, QColor(0x42, 0xA5, 0xF5));
  gradient.setColorAt(1, QColor(0x15, 0x65, 0xC0));
  QPainterPath square;
  square.addRoundedRect(rect(), 22, 22);
  painter.fillPath(square, gradient);
  if (iconFontAvailable(IconStyle::filled)) {
    QFont font(iconFontFamily(IconStyle::filled));
    font.setPixelSize(kIconSize / 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("point_of_sale"));
  }
}

SplashScreen::SplashScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("splashScreen"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#splashScreen { background: #0F172A; } QLabel { color: white; }"));
  auto* column = new QVBoxLayout(this);
  column->addStretch();

  QWidget* icon = nullptr;
  QPixmap picture(QStringLiteral(":/assets/app_icon.png"));
  if (picture.isNull()) {
    icon = new FallbackIcon(this);
  } else {
    auto* label = new QLabel(this);
    label->setPixmap(picture.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon = label;
  }
  auto* opacity = new QGraphicsOpacityEffect(icon);
  icon->setGraphicsEffect(opacity);
  auto* pulse = new QSequentialAnimationGroup(this);
  for (const auto& [from, to] : {std::pair{0.7, 1.0}, std::pair{1.0, 0.7}}) {
    auto* step = new QPropertyAnimation(opacity, "opacity", pulse);
    step->setDuration(kPulseMs);
    step->setStartValue(from);
    step->setEndValue(to);
    step->setEasingCurve(QEasingCurve::InOutCubic);
    pulse->addAnimation(step);
  }
  pulse->setLoopCount(-1);
  pulse->start();

  auto* title = new QLabel(QStringLiteral("Morvado"), this);
  title->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 800;"));
  auto* subtitle = new QLabel(QStringLiteral("Point of Sale"), this);
  subtitle->setStyleSheet(QStringLiteral("font-size: 14px; color: #94A3B8;"));
  auto* progress = new QProgressBar(this);
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setFixedSize(120, 4);

  column->addWidget(icon, 0, Qt::AlignHCenter);
  column->addSpacing(20);
  column->addWidget(title, 0, Qt::AlignHCenter);
  column->addWidget(subtitle, 0, Qt::AlignHCenter);
  column->addSpacing(24);
  column->addWidget(progress, 0, Qt::AlignHCenter);
  column->addStretch();
}

}  // namespace morvado
