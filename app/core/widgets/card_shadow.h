// CardShadow: the soft shadow under a card, a sibling stacked just beneath it
// that paints the card's outline blurred, made once for each size and colour.
// Qt's drop-shadow effect rendered the card with all it holds and blurred it
// again on every repaint, so a progress bar ticking over a page of cards cost
// the UI thread a tenth of a second each time, and one changed field redrew
// its whole card.
//
//   auto* shadow = new CardShadow(card);   // the card's parent owns it
//   shadow->setColor(color);               // with a transparent one it stays hidden
//   shadow->follow();                      // after the card moved, resized, hid or was restacked
#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

namespace morvado {

class CardShadow final : public QWidget {
  Q_OBJECT

 public:
  explicit CardShadow(QWidget* card);

  void setColor(const QColor& color);
  void follow();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage madeShadow(qreal pixelRatio) const;

  QPointer<QWidget> card_;
  QColor color_;
  QImage shadow_;
};

}  // namespace morvado
