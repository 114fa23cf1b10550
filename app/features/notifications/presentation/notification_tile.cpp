/*
 * Shows one notice as a row that can be clicked open, dismissed with a button or swiped away. What
 * the row shows sits in content_, which the tile positions by hand so that it can slide over the
 * red painted behind it. The mouse handlers share pressedAt_, swiping_ and offset_ through one
 * gesture, from press to release. The tile changes no notice itself: it emits openRequested or
 * dismissRequested and leaves the rest to the receiver.
 */
#include "features/notifications/presentation/notification_tile.h"

#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "features/notifications/data/notification_kind.h"
#include "features/notifications/presentation/notification_age.h"
#include "features/notifications/presentation/notification_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace morvado {

namespace {

constexpr int kTileBadgeSize = 40;
constexpr int kTileIconSize = 20;
constexpr int kTileDotSize = 8;
constexpr int kTileTitleSize = 16;
constexpr int kTileSubtitleSize = 14;
constexpr double kTileBadgeOpacity = 0.15;
// A press that moves further than this sideways is a swipe, not a tap.
constexpr int kTileSwipeStart = 12;
constexpr double kTileSwipeDismissShare = 0.4;
const QColor kTileSwipeRed(0xE5, 0x3E, 0x3E);

QLabel* tilePlainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  // Titles and bodies are data, so markup in them is shown as typed and not rendered.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setText(text);
  return label;
}

}  // namespace

NotificationTile::NotificationTile(const AppNotification& notice, bool dark, const QDateTime& now, QWidget* parent)
    : QWidget(parent), id_(notice.id), content_(new QWidget(this)) {
  setObjectName(QStringLiteral("notificationTile"));
  setCursor(Qt::PointingHandCursor);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // The labels wrap, so a narrower tile needs more height. Without this flag a parent layout would
  // not ask heightForWidth and could cut the text off.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);

  const NotificationKind kind = notificationKindFromStorage(notice.kind);
  const QColor colour = notificationColor(kind, dark);
  const bool unread = !notice.readAt;

  auto* row = new QHBoxLayout(content_);
  row->setContentsMargins(16, 10, 8, 10);
  row->setSpacing(14);
  auto* badge = new QWidget(content_);
  badge->setObjectName(QStringLiteral("notificationBadge"));
  badge->setFixedSize(kTileBadgeSize, kTileBadgeSize);
  QColor tint = colour;
  tint.setAlphaF(kTileBadgeOpacity);
  // The id selector keeps the background off the icon inside, which would inherit a style without
  // one. HexArgb carries the 15 percent opacity, which the plain colour name would drop.
  badge->setStyleSheet(QStringLiteral("#notificationBadge { background: %1; border-radius: %2px; }")
                           .arg(tint.name(QColor::HexArgb))
                           .arg(kTileBadgeSize / 2));
  auto* badgeLayout = new QHBoxLayout(badge);
  badgeLayout->setContentsMargins(0, 0, 0, 0);
  auto* icon = new MaterialIcon(notificationIcon(kind), kTileIconSize, IconStyle::outlined, badge);
  icon->setColor(colour);
  badgeLayout->addWidget(icon, 0, Qt::AlignCenter);
  // Top alignment keeps the badge beside the title's first line when the texts wrap.
  row->addWidget(badge, 0, Qt::AlignTop);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_ = tilePlainLabel(notice.title, content_);
  title_->setObjectName(QStringLiteral("notificationTitle"));
  setTextStyle(title_, TextStyle::titleSmall);
  title_->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: %2;").arg(kTileTitleSize).arg(unread ? 700 : 400));
  texts->addWidget(title_);
  QStringList subtitle;
  // A missing body and an empty one are treated alike: the age then stands alone, with no
  // separator before it.
  if (notice.body && !notice.body->isEmpty()) subtitle << *notice.body;
  // The age is worked out once, from the given now, and does not advance while the tile exists.
  subtitle << notificationAge(now, notice.createdAt);
  subtitle_ = tilePlainLabel(subtitle.join(QStringLiteral(" · ")), content_);
  subtitle_->setObjectName(QStringLiteral("notificationSubtitle"));
  setTextStyle(subtitle_, TextStyle::bodySmall);
  subtitle_->setStyleSheet(QStringLiteral("font-size: %1px;").arg(kTileSubtitleSize));
  texts->addWidget(subtitle_);
  row->addLayout(texts, 1);

  dot_ = new QWidget(content_);
  dot_->setObjectName(QStringLiteral("notificationUnreadDot"));
  dot_->setFixedSize(kTileDotSize, kTileDotSize);
  dot_->setStyleSheet(QStringLiteral("#notificationUnreadDot { background: %1; border-radius: %2px; }")
                          .arg(colour.name())
                          .arg(kTileDotSize / 2));
  // A hidden widget takes no room in the layout, so the texts of a read notice get the dot's width
  // as well.
  dot_->setVisible(unread);
  row->addWidget(dot_, 0, Qt::AlignVCenter);
  dismiss_ = new QToolButton(content_);
  dismiss_->setObjectName(QStringLiteral("notificationDismiss"));
  dismiss_->setAutoRaise(true);
  dismiss_->setToolTip(QStringLiteral("Dismiss"));
  dismiss_->setIcon(materialIcon(QStringLiteral("close"), 18, IconStyle::outlined, palette().color(QPalette::WindowText)));
  dismiss_->setIconSize(QSize(18, 18));
  connect(dismiss_, &QToolButton::clicked, this, &NotificationTile::dismissRequested);
  row->addWidget(dismiss_, 0, Qt::AlignVCenter);
}

// The tile has no layout of its own, so its sizes are asked of content_; otherwise a parent layout
// would not know how much room the row needs.
int NotificationTile::heightForWidth(int width) const { return content_->layout()->totalHeightForWidth(width); }

QSize NotificationTile::sizeHint() const { return content_->sizeHint(); }

QSize NotificationTile::minimumSizeHint() const { return content_->minimumSizeHint(); }

void NotificationTile::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Keeps the present offset, so a resize in the middle of a swipe does not snap the row back.
  content_->setGeometry(offset_, 0, width(), height());
}

void NotificationTile::slideTo(int offset) {
  offset_ = offset;
  // Only a sliding tile covers the red behind it.
  content_->setAutoFillBackground(offset_ != 0);
  content_->move(offset_, 0);
  // Moving the content does not redraw the tile for certain, and the red area and its icon depend
  // on the new offset.
  update();
}

void NotificationTile::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // Starting a gesture clears swiping_, so a release without enough movement counts as a click.
  pressedAt_ = event->position().toPoint();
  swiping_ = false;
}

void NotificationTile::mouseMoveEvent(QMouseEvent* event) {
  if (!pressedAt_ || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
  const int dx = event->position().toPoint().x() - pressedAt_->x();
  // The threshold applies only until the swipe has begun: 11 pixels do nothing, 12 start it. After
  // that the row follows the pointer even back to 0, so a swipe can be taken back.
  if (!swiping_ && std::abs(dx) < kTileSwipeStart) return;
  swiping_ = true;
  slideTo(dx);
}

void NotificationTile::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressedAt_) return QWidget::mouseReleaseEvent(event);
  // Ends the gesture before any signal goes out; later moves without a new press are passed to
  // QWidget.
  pressedAt_.reset();
  if (!swiping_) {
    // Dragging off the tile before letting go cancels the click.
    if (rect().contains(event->position().toPoint())) emit openRequested();
    return;
  }
  swiping_ = false;
  // Must be measured before slideTo(0) clears the offset. On a tile 300 wide, 120 pixels slide
  // back and 121 dismiss, in either direction.
  const bool farEnough = std::abs(offset_) > width() * kTileSwipeDismissShare;
  slideTo(0);
  // Emitted last, since a receiver may remove the tile in response and no member is used after it.
  if (farEnough) emit dismissRequested();
}

void NotificationTile::paintEvent(QPaintEvent*) {
  // At rest the tile paints nothing, so no red shows through the content's unfilled background.
  if (offset_ == 0) return;
  QPainter painter(this);
  painter.fillRect(rect(), kTileSwipeRed);
  const int iconSize = 22;
  // The icon sits at the edge being uncovered: on the left when the row slides right, otherwise on
  // the right. On a tile 400 wide that is x 16 or 362.
  const QRect iconArea = offset_ > 0 ? QRect(16, (height() - iconSize) / 2, iconSize, iconSize)
                                     : QRect(width() - 16 - iconSize, (height() - iconSize) / 2, iconSize, iconSize);
  materialIcon(QStringLiteral("delete"), iconSize, IconStyle::outlined, Qt::white).paint(&painter, iconArea);
}

}  // namespace morvado
