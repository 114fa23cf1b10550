#include "features/dashboard/presentation/shell_layout/shell_nav_button.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/copyable_app_scope.h"
#include "core/widgets/theme_roles.h"

#include <QBoxLayout>
#include <QMouseEvent>

namespace morvado {

namespace {

constexpr int kNavIconSize = 26;
constexpr int kDotSize = 8;

}  // namespace

ShellNavButton::ShellNavButton(const QString& icon, const QString& label, bool selected, Shape shape, QWidget* parent)
    : QFrame(parent), selected_(selected) {
  setCursor(Qt::PointingHandCursor);
  setProperty(CopyableAppScope::kClickableProperty, true);
  setObjectName(QStringLiteral("navEntry"));
  if (selected) {
    const QColor tint = AppTheme::primaryTint(AppTheme::isDarkAt(parent));
    setStyleSheet(QStringLiteral("QFrame#navEntry { background: %1; border-radius: 12px; }").arg(tint.name(QColor::HexArgb)));
  }
  QBoxLayout* layout = shape == Shape::barItem ? static_cast<QBoxLayout*>(new QVBoxLayout(this))
                                               : static_cast<QBoxLayout*>(new QHBoxLayout(this));
  layout->setContentsMargins(shape == Shape::barItem ? 4 : 12, 6, 12, 6);
  layout->setSpacing(shape == Shape::barItem ? 2 : 12);
  icon_ = new MaterialIcon(icon, kNavIconSize, selected ? IconStyle::rounded : IconStyle::outlined, this);
  // A label longer than the rail (Tamil, Hindi) ends in "…" rather than mid-letter.
  label_ = new ElidedLabel(label, this);
  setNavigationRailItem(label_, selected);
  if (shape == Shape::railRow) label_->setStyleSheet(QStringLiteral("font-size: 15px;"));
  if (shape == Shape::barItem) {
    layout->addWidget(icon_, 0, Qt::AlignHCenter);
    layout->addWidget(label_, 0, Qt::AlignHCenter);
  } else {
    layout->addWidget(icon_);
    layout->addWidget(label_, 1);
  }
  badge_ = new QLabel(this);
  badge_->hide();
}

void ShellNavButton::setLabelVisible(bool visible) { label_->setVisible(visible); }

void ShellNavButton::setBadge(bool shown, const QString& text, const QColor& colour) {
  badge_->setVisible(shown);
  badge_->setText(text);
  const int height = text.isEmpty() ? kDotSize : 16;
  badge_->setAlignment(Qt::AlignCenter);
  badge_->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: %2px; font-size: 10px;")
                            .arg(colour.name())
                            .arg(height / 2));
  badge_->setFixedSize(text.isEmpty() ? kDotSize : qMax(16, badge_->fontMetrics().horizontalAdvance(text) + 8), height);
  placeBadge();
}

void ShellNavButton::placeBadge() {
  const QPoint iconCorner = icon_->geometry().topRight();
  badge_->move(iconCorner.x() - badge_->width() / 2, iconCorner.y());
  badge_->raise();
}

void ShellNavButton::resizeEvent(QResizeEvent*) { placeBadge(); }

void ShellNavButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

}  // namespace morvado
