/*
 * Paints a card's frame and placeholder into a pixmap the first time a look is asked for, then
 * hands back the kept one. The static geometry helpers give code drawing over the pixmap the same
 * rectangles. Looks of one card size are held at a time.
 */
#include "features/billing/presentation/item_card_backdrop.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/material_icon.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace morvado {

QRectF ItemCardBackdrop::frameAt(QPointF topLeft, QSize card) {
  return QRectF(topLeft, QSizeF(card)).adjusted(0.5, 0.5, -0.5, -0.5);
}

// With a text height of 16 the text block is 62, so a 131 by 164 frame leaves a picture of 119 by
// 96.
QRectF ItemCardBackdrop::pictureArea(const QRectF& frame, int textHeight) {
  const int textBlock = textHeight * 3 + 14;
  return {frame.left() + 6, frame.top() + 6, frame.width() - 12, frame.height() - textBlock - 6};
}

const QPixmap& ItemCardBackdrop::pixmap(const Look& look) {
  // A window being resized passes through many card sizes: only the current one's looks are kept.
  if (look.card != drawnSize_) {
    drawn_.clear();
    drawnSize_ = look.card;
  }
  const Key key{look.textHeight, look.dark, look.hovered, look.placeholder, look.ratio};
  auto found = drawn_.find(key);
  if (found != drawn_.end()) return found->second;

  QPixmap drawn((QSizeF(look.card) * look.ratio).toSize());
  drawn.setDevicePixelRatio(look.ratio);
  drawn.fill(Qt::transparent);
  QPainter painter(&drawn);
  painter.setRenderHint(QPainter::Antialiasing);
  const ThemeData& theme = AppTheme::themeFor(look.dark);
  const QRectF frame = frameAt(QPointF(0, 0), look.card);
  painter.setPen(QPen(look.hovered ? AppTheme::primaryFor(look.dark) : theme.cardBorder, 1));
  painter.setBrush(theme.cardColor);
  painter.drawRoundedRect(frame, 10, 10);
  if (look.placeholder) {
    const QRectF picture = pictureArea(frame, look.textHeight);
    QPainterPath clip;
    clip.addRoundedRect(picture, 6, 6);
    painter.fillPath(clip, AppTheme::primaryTint(look.dark));
    // A 119 by 96 picture gives 96 / 2.5, so a glyph of 38; small pictures stop at 24.
    const int glyph = std::max(24, static_cast<int>(std::min(picture.width(), picture.height()) / 2.5));
    const QIcon placeholder =
        materialIcon(QStringLiteral("fastfood"), glyph, IconStyle::outlined, AppTheme::primaryFor(look.dark));
    placeholder.paint(&painter, QRect(static_cast<int>(picture.center().x()) - glyph / 2,
                                      static_cast<int>(picture.center().y()) - glyph / 2, glyph, glyph));
  }
  // The painter must let go of the pixmap before it moves into the map. Map nodes stay put, so the
  // returned reference holds until another card size clears them.
  painter.end();
  return drawn_.emplace(key, std::move(drawn)).first->second;
}

}  // namespace morvado
