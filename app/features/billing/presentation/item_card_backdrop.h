// What every item card draws alike: the rounded frame and, until a picture is
// shown, the tinted picture area with its placeholder glyph. Stroking and
// filling these shapes is most of a card's paint, so each look is drawn once
// into a pixmap and copied onto every card that wears it.
//
//   const QPixmap& frame = backdrop.pixmap({.card = size, .textHeight = metrics.height(), .dark = dark,
//                                           .hovered = hovered, .placeholder = true, .ratio = ratio});
//   painter->drawPixmap(option.rect.topLeft(), frame);
#pragma once

#include <QPixmap>
#include <QRectF>
#include <QSize>

#include <map>
#include <tuple>

namespace morvado {

class ItemCardBackdrop {
 public:
  struct Look {
    QSize card;
    int textHeight = 0;  // the card font's line height, which sets the picture area
    bool dark = false;
    bool hovered = false;
    bool placeholder = true;  // the picture area's tint and glyph, for a card without its picture
    qreal ratio = 1.0;        // the device pixels per pixel of the painted surface
  };

  // The frame of a card whose cell starts at `topLeft`: inset by half the border, so the line falls on whole pixels.
  static QRectF frameAt(QPointF topLeft, QSize card);
  // The picture area of a card at `frame`, below which go three lines of `textHeight`.
  static QRectF pictureArea(const QRectF& frame, int textHeight);

  // The look painted from the pixmap's top left, as from the card's cell; kept until the card size changes.
  const QPixmap& pixmap(const Look& look);

 private:
  // The looks of one card size: the text height, dark, hovered, placeholder and ratio.
  using Key = std::tuple<int, bool, bool, bool, qreal>;

  std::map<Key, QPixmap> drawn_;
  QSize drawnSize_;
};

}  // namespace morvado
