#include "core/widgets/card_shadow.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QPixmap>

namespace morvado {

namespace {

// The card's outline, blurred this far and moved this much down, reaches out by the margins.
constexpr qreal kBlurRadius = 3;
constexpr QPoint kOffset(0, 1);
constexpr QMargins kReach(3, 2, 3, 4);
// Qt's blur effect blurs this many times as far as its drop shadow for one radius.
constexpr qreal kBlurEffectReach = 2.5;

}  // namespace

CardShadow::CardShadow(QWidget* card) : QWidget(card->parentWidget()), card_(card) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  follow();
}

void CardShadow::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  shadow_ = QImage();
  update();
}

void CardShadow::follow() {
  if (!card_) return;
  if (parentWidget() != card_->parentWidget()) setParent(card_->parentWidget());
  if (parentWidget() == nullptr) return;
  setGeometry(card_->geometry().marginsAdded(kReach));
  stackUnder(card_);
  setVisible(color_.alpha() > 0 && !card_->isHidden());
}

void CardShadow::paintEvent(QPaintEvent*) {
  if (!card_) return;
  const qreal pixelRatio = devicePixelRatioF();
  if (shadow_.size() != size() * pixelRatio || shadow_.devicePixelRatio() != pixelRatio) {
    shadow_ = madeShadow(pixelRatio);
  }
  QPainter(this).drawImage(QPoint(0, 0), shadow_);
}

// The card's own painting without its children is its outline: its alpha, blurred and filled with the colour.
QImage CardShadow::madeShadow(qreal pixelRatio) const {
  const QSize pixels = size() * pixelRatio;
  QImage outline(pixels, QImage::Format_ARGB32_Premultiplied);
  outline.setDevicePixelRatio(pixelRatio);
  outline.fill(Qt::transparent);
  card_->render(&outline, QPoint(kReach.left(), kReach.top()) + kOffset, QRegion(), QWidget::RenderFlags());
  outline.setDevicePixelRatio(1);

  QGraphicsScene scene;
  QGraphicsPixmapItem* item = scene.addPixmap(QPixmap::fromImage(outline));
  auto* blur = new QGraphicsBlurEffect;
  blur->setBlurRadius(kBlurRadius * pixelRatio / kBlurEffectReach);
  blur->setBlurHints(QGraphicsBlurEffect::PerformanceHint);
  item->setGraphicsEffect(blur);

  QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
  shadow.fill(Qt::transparent);
  QPainter paint(&shadow);
  scene.render(&paint, QRectF(shadow.rect()), QRectF(outline.rect()));
  paint.setCompositionMode(QPainter::CompositionMode_SourceIn);
  paint.fillRect(shadow.rect(), color_);
  paint.end();
  shadow.setDevicePixelRatio(pixelRatio);
  return shadow;
}

}  // namespace morvado
