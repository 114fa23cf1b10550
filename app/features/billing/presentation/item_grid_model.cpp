/*
 * Feeds the item grid from a flat list and paints each card by hand. ItemGridModel holds the items
 * together with one look, and its data() turns both into ready-made texts, a badge colour and an
 * image path. ItemCardDelegate asks for those roles while painting, but takes the look straight
 * from the model, so it works only on an ItemGridModel index. New content enters through show(),
 * which decides between a full reset and redrawing some rows.
 */
#include "features/billing/presentation/item_grid_model.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/changed_row_runs.h"
#include "domain/sell_unit.h"
#include "features/inventory/data/stock_status.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace morvado {

// Ids are compared position by position, so the same items in another order count as different
// cards and reset the view. Both arguments are taken by value and moved in at the end.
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
  // A changed currency format, stock switch or theme touches all cards, so each row starts as
  // changed. Otherwise rows are compared one by one.
  std::vector<bool> changed(items.size(), !sameLook);
  if (sameLook) {
    for (std::size_t row = 0; row < items.size(); ++row) {
      // The price resolver is a callable and cannot be compared itself, so its results are: a card
      // is redrawn when its resolved price moves though the item is equal. This has to run before
      // the moves below, while items_ and look_ still hold what is on screen.
      changed[row] = !(items[row] == items_[row]) || look.price(items[row]) != look_.price(items_[row]);
    }
  }
  items_ = std::move(items);
  look_ = std::move(look);
  for (const auto& [first, last] : changedRowRuns(changed)) emit dataChanged(index(first), index(last));
}

int ItemGridModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: only the invisible root has rows, and an item has no children.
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
      // An invalid QVariant means "no badge": paint() tests isValid() and skips the badge
      // altogether.
      return look_.showStock ? QVariant(formatAvailableStock(item)) : QVariant();
    case stockColorRole:
      return stockStatusColor(item, look_.dark);
    case imagePathRole:
      // A missing path and an empty one both come out invalid, so paint() asks the picture cache
      // for neither.
      return item.imagePath && !item.imagePath->isEmpty() ? QVariant(*item.imagePath) : QVariant();
    default:
      return {};
  }
}

QRectF ItemCardDelegate::pictureArea(const QRectF& card, const QFontMetrics& metrics) {
  return ItemCardBackdrop::pictureArea(card, metrics.height());
}

// Measures with a throwaway ItemCardTexts under the same minimum as paint(), and returns the font
// by value, so nothing refers to the local once it is gone.
QFont ItemCardDelegate::priceFont(const QFont& cardFont, const QString& text, int width) {
  ItemCardTexts texts;
  return texts.price(text, cardFont, width, kMinPricePixels).font;
}

QSize ItemCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  // The cell includes the gap: the default card of 160 by 235 takes a cell of 170 by 245. paint()
  // draws at the cell's top left, which leaves the gap on the right and below.
  return cardSize_ + QSize(kItemGridGap, kItemGridGap);
}

void ItemCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The cast is unchecked. A proxy model between the view and ItemGridModel would make it invalid.
  const auto* model = static_cast<const ItemGridModel*>(index.model());
  const ItemCardLook& look = model->look();
  const ThemeData& theme = AppTheme::themeFor(look.dark);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRectF card = ItemCardBackdrop::frameAt(option.rect.topLeft(), cardSize_);
  const QFontMetrics metrics(option.font);
  const QRectF picture = pictureArea(card, metrics);
  // Pictures are requested in device pixels: an area of 140 by 100 at ratio 2 asks for 280 by 200,
  // which keeps them sharp on dense screens.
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
    // The image covers the area and keeps its proportions. One of 200 by 100 in a 140 by 140 area
    // grows to 280 by 140 and, once centred, hangs over by 70 on each side, which the clip cuts
    // off. The inner restore() then drops the clip before the badge and texts are drawn.
    const QSizeF cover = QSizeF(shown.image.size()).scaled(picture.size(), Qt::KeepAspectRatioByExpanding);
    painter->drawImage(QRectF(picture.center() - QPointF(cover.width() / 2, cover.height() / 2), cover), shown.image);
    painter->restore();
  }

  const QVariant stock = index.data(ItemGridModel::stockTextRole);
  if (stock.isValid()) {
    QFont badgeFont = option.font;
    badgeFont.setBold(true);
    badgeFont.setPixelSize(10);
    const ItemCardTexts::Line& text = texts_.line(stock.toString(), badgeFont, static_cast<int>(picture.width()) - 14);
    const QFontMetrics badgeMetrics(badgeFont);
    // The pill is 10 wider than its text and stays 4 inside the picture's top and right edges; the
    // cap of width less 8 keeps the same margin on the left.
    const qreal width = std::min<qreal>(text.advance + 10, picture.width() - 8);
    const QRectF badge(picture.right() - width - 4, picture.top() + 4, width, badgeMetrics.height() + 4);
    painter->setPen(Qt::NoPen);
    painter->setBrush(index.data(ItemGridModel::stockColorRole).value<QColor>());
    painter->drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
    painter->setFont(badgeFont);
    painter->setPen(Qt::white);
    const QSizeF shown = text.text.size();
    painter->drawStaticText(badge.center() - QPointF(shown.width() / 2, shown.height() / 2), text.text);
  }

  // Two lines are reserved even for a name that needs one, so prices line up across a row of
  // cards.
  const QRectF nameBox(card.left() + 8, picture.bottom() + 6, card.width() - 16, metrics.height() * 2 + 2);
  painter->setFont(option.font);
  painter->setPen(theme.onSurface);
  const ItemCardTexts::Name& name =
      texts_.name(index.data(ItemGridModel::nameRole).toString(), option.font, static_cast<int>(nameBox.width()));
  painter->drawStaticText(nameBox.topLeft(), name.first);
  if (!name.second.text().isEmpty()) painter->drawStaticText(nameBox.topLeft() + QPointF(0, metrics.height()), name.second);
  const QRectF priceBox(card.left() + 8, nameBox.bottom() + 2, card.width() - 16, metrics.height() + 2);
  const ItemCardTexts::Price& price = texts_.price(index.data(ItemGridModel::priceTextRole).toString(), option.font,
                                                   static_cast<int>(priceBox.width()), kMinPricePixels);
  painter->setFont(price.font);
  painter->setPen(AppTheme::primaryFor(look.dark));
  // The price font may have shrunk, so the text is centred on its box rather than placed at the
  // top.
  painter->drawStaticText(QPointF(priceBox.left(), priceBox.center().y() - price.text.size().height() / 2), price.text);
  painter->restore();
}

}  // namespace morvado
