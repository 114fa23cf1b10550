/*
 * Shows a QR code on a white tile above a wrapped caption. setText turns the text into a symbol
 * that the tile keeps, and the inner widget reads it from there at each paint, so a change needs
 * only an update() call. Both sizes are fixed at construction from the side given.
 */
#include "features/waiter/presentation/waiter_qr_tile.h"

#include "core/widgets/theme_roles.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr int kTilePadding = 10;

}  // namespace

class WaiterQrTile::Code : public QWidget {
 public:
  Code(const WaiterQrTile* tile, int side, QWidget* parent) : QWidget(parent), tile_(tile) {
    // For a side of 200 the widget is 220 square, and paintEvent takes the padding off again to
    // give the symbol its 200.
    setFixedSize(side + 2 * kTilePadding, side + 2 * kTilePadding);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), 12, 12);
    // White whatever the theme, since a camera needs dark modules on a light ground with a clear
    // margin.
    painter.fillPath(tile, Qt::white);
    if (tile_->symbol_.side == 0) return;
    // Smoothing is for the rounded corners; on the symbol it would blur the module edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawQrSymbol(painter, QRectF(rect()).adjusted(kTilePadding, kTilePadding, -kTilePadding, -kTilePadding),
                 tile_->symbol_);
  }

 private:
  const WaiterQrTile* tile_;
};

WaiterQrTile::WaiterQrTile(int side, const QString& caption, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  code_ = new Code(this, side, this);
  column->addWidget(code_, 0, Qt::AlignHCenter);
  auto* label = new QLabel(caption, this);
  label->setObjectName(QStringLiteral("qrCaption"));
  setTextStyle(label, TextStyle::bodySmall);
  label->setAlignment(Qt::AlignHCenter);
  label->setWordWrap(true);
  // Centred in the column, the caption would get its plain size hint, narrower than the lines it was measured at:
  // it is given the width its wrapped lines are measured at, and the height they take there.
  const int captionWidth = side + 2 * kTilePadding + 40;
  label->setFixedWidth(captionWidth);
  // The style must be applied before measuring, or the height could be worked out with another
  // font than the one shown.
  label->ensurePolished();
  label->setMinimumHeight(label->heightForWidth(captionWidth));
  column->addWidget(label, 0, Qt::AlignHCenter);
}

void WaiterQrTile::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  // An empty text is not encoded: the default symbol makes paintEvent stop after the white tile.
  symbol_ = text.isEmpty() ? QrSymbol{} : qrCodeSymbol(text);
  code_->update();
}

QString WaiterQrTile::caption() const { return findChild<QLabel*>(QStringLiteral("qrCaption"))->text(); }

}  // namespace morvado
