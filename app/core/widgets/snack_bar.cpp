#include "core/widgets/snack_bar.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/material_icon.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace morvado {

namespace {

constexpr int kCloseIconSize = 18;

QIcon closeIcon(const QColor& colour, qreal scale) {
  QPixmap pixmap(QSize(kCloseIconSize, kCloseIconSize) * scale);
  pixmap.setDevicePixelRatio(scale);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
  const qreal inset = 4.5;
  painter.drawLine(QPointF(inset, inset), QPointF(kCloseIconSize - inset, kCloseIconSize - inset));
  painter.drawLine(QPointF(kCloseIconSize - inset, inset), QPointF(inset, kCloseIconSize - inset));
  return QIcon(pixmap);
}

}  // namespace

SnackBar::SnackBar(const QString& message, const QColor& background, QWidget* parent)
    : QFrame(parent), background_(background), text_(new QLabel(message, this)), close_(new QToolButton(this)) {
  text_->setWordWrap(true);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  close_->setAutoRaise(true);
  close_->setCursor(Qt::PointingHandCursor);
  close_->setIconSize(QSize(kCloseIconSize, kCloseIconSize));
  close_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
  connect(close_, &QToolButton::clicked, this, &SnackBar::closeRequested);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 14, 8, 14);
  layout->setSpacing(12);
  layout->addWidget(text_, 1);
  layout->addWidget(close_, 0, Qt::AlignVCenter);
}

QString SnackBar::message() const { return text_->text(); }

void SnackBar::setAction(const QString& label, std::function<void()> onPressed) {
  onAction_ = std::move(onPressed);
  if (action_ == nullptr) {
    action_ = new QToolButton(this);
    action_->setAutoRaise(true);
    action_->setCursor(Qt::PointingHandCursor);
    action_->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; color: white; font-weight: 700; }"));
    connect(action_, &QToolButton::clicked, this, &SnackBar::triggerAction);
    static_cast<QHBoxLayout*>(layout())->insertWidget(1, action_, 0, Qt::AlignVCenter);
  }
  action_->setText(label);
}

void SnackBar::setLeadingIcon(const QString& name, int size) {
  if (icon_ == nullptr) {
    icon_ = new MaterialIcon(name, size, IconStyle::outlined, this);
    static_cast<QHBoxLayout*>(layout())->insertWidget(0, icon_, 0, Qt::AlignVCenter);
  }
  auto* icon = static_cast<MaterialIcon*>(icon_);
  icon->setIcon(name, IconStyle::outlined);
  icon->setColor(Qt::white);
}

QString SnackBar::leadingIcon() const { return icon_ != nullptr ? static_cast<MaterialIcon*>(icon_)->name() : QString(); }

QString SnackBar::actionLabel() const { return action_ != nullptr ? action_->text() : QString(); }

void SnackBar::triggerAction() {
  if (onAction_) onAction_();
  emit closeRequested();
}

QColor SnackBar::background() const {
  return background_.isValid() ? background_ : AppTheme::themeFor(AppTheme::isDarkAt(this)).snackBarBackground;
}

bool SnackBar::event(QEvent* event) {
  if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange || event->type() == QEvent::ParentChange) {
    followTheme();
  }
  return QFrame::event(event);
}

void SnackBar::followTheme() {
  const ThemeData theme = AppTheme::themeFor(AppTheme::isDarkAt(this));
  close_->setIcon(closeIcon(theme.snackBarCloseIcon, devicePixelRatioF()));
  auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
  if (shadow == nullptr) {
    shadow = new QGraphicsDropShadowEffect(this);
    setGraphicsEffect(shadow);
  }
  shadow->setColor(QColor(0, 0, 0, 90));
  shadow->setBlurRadius(theme.snackBarElevation * 2);
  shadow->setOffset(0, theme.snackBarElevation / 2);
}

void SnackBar::paintEvent(QPaintEvent*) {
  const int radius = AppTheme::themeFor(AppTheme::isDarkAt(this)).snackBarRadius;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), radius, radius);
  painter.fillPath(shape, background());
}

}  // namespace morvado
