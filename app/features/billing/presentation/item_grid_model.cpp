#include "features/billing/presentation/item_grid_model.h"

#include "core/widgets/app_theme.h"
#include "domain/sell_unit.h"
#include "features/inventory/data/stock_status.h"

#include <QFontInfo>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace morvado {

namespace {


// Two lines at most, broken at a space where one fits; the second is cut with an ellipsis.
void drawTwoLines(QPainter* painter, const QFontMetrics& metrics, const QRectF& box, const QString& text) {
  const int width = static_cast<int>(box.width());
  int cut = static_cast<int>(text.size());
  while (cut > 0 && metrics.horizontalAdvance(text.left(cut)) > width) --cut;
  if (cut == text.size()) {
    painter->drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
    return;
  }
  const int space = static_cast<int>(text.left(cut).lastIndexOf(QLatin1Char(' ')));
  if (space > 0) cut = space;
  const QRectF first(box.left(), box.top(), box.width(), metrics.height());
  painter->drawText(first, Qt::AlignLeft, text.left(cut));
  painter->drawText(first.translated(0, metrics.height()), Qt::AlignLeft,
                    metrics.elidedText(text.mid(cut).trimmed(), Qt::ElideRight, width));
}

// elidedText's answer for a text whose width is measured already: one narrower than `width` stays whole, so
// it is not laid out again (a text of variants split by U+009C is left to elidedText, which picks one).
QString elided(const QFontMetrics& metrics, const QString& text, int advance, int width) {
  if (advance < width && !text.contains(QChar(0x9C))) return text;
  return metrics.elidedText(text, Qt::ElideRight, width);
}

struct FittedText {
  QFont font;
  int advance;
};

// The card's bold font, smaller until `text` fits `width` (down to the smallest price type), with the text's
// width in it.
FittedText fitPrice(const QFont& cardFont, const QString& text, int width) {
  QFont font = cardFont;
  font.setBold(true);
  int pixels = QFontInfo(font).pixelSize();
  font.setPixelSize(pixels);
  // The unit belongs to the price: smaller type first, a cut only past the smallest.
  int advance = QFontMetrics(font).horizontalAdvance(text);
  while (pixels > ItemCardDelegate::kMinPricePixels && advance > width) {
    font.setPixelSize(--pixels);
    advance = QFontMetrics(font).horizontalAdvance(text);
  }
  return {font, advance};
}

}  // namespace

void ItemGridModel::show(std::vector<Item> items, ItemCardLook look) {
  const bool sameCards = items.size() == items_.size() &&
                         std::equal(items.begin(), items.end(), items_.begin(),
                                    [](const Item& next, const Item& shown) { return next.id == shown.id; });
  if (!sameCards) {
    beginResetModel();
    items_ = std::move(items);
    look_ = std::move(look);
    endResetModel();
    return;
  }
  // The same cards again (a sale changed some stock): only the cards that draw differently are redrawn, and the
  // view keeps its layout and scroll position.
  const bool sameLook = look.money == look_.money && look.showStock == look_.showStock && look.dark == look_.dark;
  std::vector<bool> changed(items.size(), !sameLook);
  if (sameLook) {
    for (std::size_t row = 0; row < items.size(); ++row) {
      changed[row] = !(items[row] == items_[row]) || look.price(items[row]) != look_.price(items_[row]);
    }
  }
  items_ = std::move(items);
  look_ = std::move(look);
  for (std::size_t first = 0; first < changed.size();) {
    if (!changed[first]) {
      ++first;
      continue;
    }
    std::size_t last = first;
    while (last + 1 < changed.size() && changed[last + 1]) ++last;
    emit dataChanged(index(static_cast<int>(first)), index(static_cast<int>(last)));
    first = last + 1;
  }
}

int ItemGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant ItemGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Item& item = items_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case nameRole:
      return item.name;
    case priceTextRole:
      return look_.money.format(look_.price(item)) + QStringLiteral(" / ") +
             QString::fromUtf8(sellUnitFromStorage(item.sellUnit).shortLabel);
    case stockTextRole:
      return look_.showStock ? QVariant(formatAvailableStock(item)) : QVariant();
    case stockColorRole:
      return stockStatusColor(item, look_.dark);
    case imagePathRole:
      return item.imagePath && !item.imagePath->isEmpty() ? QVariant(*item.imagePath) : QVariant();
    default:
      return {};
  }
}

QRectF ItemCardDelegate::pictureArea(const QRectF& card, const QFontMetrics& metrics) {
  return ItemCardBackdrop::pictureArea(card, metrics.height());
}

QFont ItemCardDelegate::priceFont(const QFont& cardFont, const QString& text, int width) {
  return fitPrice(cardFont, text, width).font;
}

QSize ItemCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return cardSize_ + QSize(kItemGridGap, kItemGridGap);
}

void ItemCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = static_cast<const ItemGridModel*>(index.model());
  const ItemCardLook& look = model->look();
  const ThemeData& theme = AppTheme::themeFor(look.dark);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRectF card = ItemCardBackdrop::frameAt(option.rect.topLeft(), cardSize_);
  const QFontMetrics metrics(option.font);
  const QRectF picture = pictureArea(card, metrics);
  const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  const QVariant imagePath = index.data(ItemGridModel::imagePathRole);
  ItemPictureCache::Picture shown;
  if (imagePath.isValid() && pictures_) {
    shown = pictures_->picture(imagePath.toString(), (picture.size() * ratio).toSize());
  }
  const bool showsPicture = shown.ready && !shown.image.isNull();
  const ItemCardBackdrop::Look backdrop{.card = cardSize_,
                                        .textHeight = metrics.height(),
                                        .dark = look.dark,
                                        .hovered = (option.state & QStyle::State_MouseOver) != 0,
                                        .placeholder = !showsPicture,
                                        .ratio = ratio};
  painter->drawPixmap(option.rect.topLeft(), backdrop_.pixmap(backdrop));
  if (showsPicture) {
    QPainterPath clip;
    clip.addRoundedRect(picture, 6, 6);
    painter->save();
    painter->setClipPath(clip);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF cover = QSizeF(shown.image.size()).scaled(picture.size(), Qt::KeepAspectRatioByExpanding);
    painter->drawImage(QRectF(picture.center() - QPointF(cover.width() / 2, cover.height() / 2), cover), shown.image);
    painter->restore();
  }

  const QVariant stock = index.data(ItemGridModel::stockTextRole);
  if (stock.isValid()) {
    QFont badgeFont = option.font;
    badgeFont.setBold(true);
    badgeFont.setPixelSize(10);
    const QFontMetrics badgeMetrics(badgeFont);
    const QString text = stock.toString();
    const int advance = badgeMetrics.horizontalAdvance(text);
    const qreal width = std::min<qreal>(advance + 10, picture.width() - 8);
    const QRectF badge(picture.right() - width - 4, picture.top() + 4, width, badgeMetrics.height() + 4);
    painter->setPen(Qt::NoPen);
    painter->setBrush(index.data(ItemGridModel::stockColorRole).value<QColor>());
    painter->drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
    painter->setFont(badgeFont);
    painter->setPen(Qt::white);
    painter->drawText(badge, Qt::AlignCenter, elided(badgeMetrics, text, advance, static_cast<int>(width) - 6));
  }

  const QRectF nameBox(card.left() + 8, picture.bottom() + 6, card.width() - 16, metrics.height() * 2 + 2);
  painter->setFont(option.font);
  painter->setPen(theme.onSurface);
  drawTwoLines(painter, metrics, nameBox, index.data(ItemGridModel::nameRole).toString());
  const QRectF priceBox(card.left() + 8, nameBox.bottom() + 2, card.width() - 16, metrics.height() + 2);
  const QString priceText = index.data(ItemGridModel::priceTextRole).toString();
  const int priceWidth = static_cast<int>(priceBox.width());
  const FittedText price = fitPrice(option.font, priceText, priceWidth);
  painter->setFont(price.font);
  painter->setPen(AppTheme::primaryFor(look.dark));
  painter->drawText(priceBox, Qt::AlignLeft | Qt::AlignVCenter,
                    elided(QFontMetrics(price.font), priceText, price.advance, priceWidth));
  painter->restore();
}

}  // namespace morvado
