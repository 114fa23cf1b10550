/*
 * Paints the start-up screen: a pulsing icon above the title, the subtitle and a spinner, centred
 * by stretches at both ends of the column. The icon is the bundled picture in a glow or, when that
 * does not load, a painted stand-alone square of the same visible size. Widgets and animation are
 * children of the splash, so deleting it ends them all.
 */
#include "app/splash_screen.h"

#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSequentialAnimationGroup>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr int kIconSize = 96;
constexpr qreal kIconRadius = 22;
constexpr int kGlowWidth = 18;
constexpr int kPulseMs = 1400;

const ShotRegistration kSplashShot{"splash", [](ProviderContainer&) -> QWidget* { return new SplashScreen; }};

// The app icon with rounded corners in a soft glow of its own colour.
class GlowingAppIcon : public QWidget {
 public:
  // Scaling the picture down to one pixel blends its colours into the one used for the glow. The
  // widget is 96 + 2 * 18 = 132 pixels a side, leaving room for the glow around the icon.
  GlowingAppIcon(const QPixmap& picture, QWidget* parent)
      : QWidget(parent),
        picture_(picture.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)),
        glow_(picture.toImage().scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0)) {
    setFixedSize(kIconSize + 2 * kGlowWidth, kIconSize + 2 * kGlowWidth);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF icon(kGlowWidth, kGlowWidth, kIconSize, kIconSize);
    // Rings laid over one another fade the glow out towards its edge.
    QColor ring = glow_;
    // One ring is barely visible at 7 of 255. The loop draws nine, grown by 18, 16 and so on down
    // to 2, so next to the icon all nine overlap to about 22 percent, while the outer edge has
    // one.
    ring.setAlpha(7);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ring);
    for (int grown = kGlowWidth; grown > 0; grown -= 2) {
      // The radius grows with the ring, from 24 up to 40, so the corners stay concentric with the
      // icon's.
      painter.drawRoundedRect(icon.adjusted(-grown, -grown, grown, grown), kIconRadius + grown, kIconRadius + grown);
    }
    QPainterPath corners;
    corners.addRoundedRect(icon, kIconRadius, kIconRadius);
    // Set only after the rings are drawn, since the clip would cut the glow away.
    painter.setClipPath(corners);
    const QRectF shown(QPointF(0, 0), picture_.deviceIndependentSize());
    // Centres a picture that is not square. One of 96 by 48 lands at (18, 42), with equal space
    // above and below.
    painter.drawPixmap(shown.translated(icon.center() - shown.center()).topLeft(), picture_);
  }

 private:
  QPixmap picture_;
  QColor glow_;
};

}  // namespace

FallbackIcon::FallbackIcon(QWidget* parent) : QWidget(parent) { setFixedSize(kIconSize, kIconSize); }

void FallbackIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
  gradient.setColorAt(0, QColor(0x42, 0xA5, 0xF5));
  gradient.setColorAt(1, QColor(0x15, 0x65, 0xC0));
  QPainterPath square;
  square.addRoundedRect(rect(), kIconRadius, kIconRadius);
  painter.fillPath(square, gradient);
  // The text is an icon name that the icon font draws as a single symbol. Without the font the
  // words themselves would appear, so the square stays plain.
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
  // A QWidget subclass needs this attribute to paint a style sheet background. The id selector
  // below keeps that background off the children.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#splashScreen { background: #0F172A; } QLabel { color: white; }"));
  auto* column = new QVBoxLayout(this);
  column->addStretch();

  const QPixmap picture(QStringLiteral(":/assets/app_icon.png"));
  // The cast gives both branches one pointer type, which the conditional needs.
  QWidget* icon = picture.isNull() ? static_cast<QWidget*>(new FallbackIcon(this)) : new GlowingAppIcon(picture, this);
  icon->setObjectName(QStringLiteral("splashIcon"));
  auto* opacity = new QGraphicsOpacityEffect(icon);
  icon->setGraphicsEffect(opacity);
  auto* pulse = new QSequentialAnimationGroup(this);
  // Two steps of 1400 ms, up and back down, make a loop of 2.8 s. It ends at the 0.7 it starts
  // from, so the repeat shows no jump.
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
  auto* progress = new CircularProgressIndicator(36, 4, this);
  progress->setColor(Qt::white);

  column->addWidget(icon, 0, Qt::AlignHCenter);
  // Takes the glow's margin off the gap. The glowing icon is 132 high, so 20 - 18 = 2 is added;
  // the fallback is 96 high and gets the full 20. The title sits 20 below the visible icon either
  // way.
  column->addSpacing(20 - (icon->height() - kIconSize) / 2);
  column->addWidget(title, 0, Qt::AlignHCenter);
  column->addWidget(subtitle, 0, Qt::AlignHCenter);
  column->addSpacing(24);
  column->addWidget(progress, 0, Qt::AlignHCenter);
  column->addStretch();
}

}  // namespace morvado
