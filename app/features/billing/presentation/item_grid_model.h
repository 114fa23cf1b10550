// The item grid's cards as a model and a painter: one row per shown item, so
// a catalogue of thousands costs one view, not one widget per card. A card's
// picture comes from the ItemPictureCache: the placeholder shows until it has
// been read off the UI thread, and painting never reads a file.
#pragma once

#include "core/database/generated/items_table.h"
#include "core/utils/currency.h"
#include "features/billing/data/billing_price_resolver.h"
#include "features/billing/presentation/item_card_backdrop.h"
#include "features/billing/presentation/item_card_texts.h"
#include "features/inventory/presentation/item_picture_cache.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <memory>
#include <vector>

namespace morvado {

// The space between cards, in both directions.
inline constexpr int kItemGridGap = 10;

// What a card draws besides its item.
struct ItemCardLook {
  BillingPriceResolver price = [](const Item& item) { return item.price; };
  CurrencyFormatter money;
  bool showStock = true;
  bool dark = false;
};

class ItemGridModel : public QAbstractListModel {
 public:
  enum Role { nameRole = Qt::UserRole + 1, priceTextRole, stockTextRole, stockColorRole, imagePathRole };

  using QAbstractListModel::QAbstractListModel;

  void show(std::vector<Item> items, ItemCardLook look);
  const std::vector<Item>& items() const { return items_; }
  const ItemCardLook& look() const { return look_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<Item> items_;
  ItemCardLook look_;
};

class ItemCardDelegate : public QStyledItemDelegate {
 public:
  // The smallest type the price line shrinks to before it is cut.
  static constexpr int kMinPricePixels = 9;

  ItemCardDelegate(std::shared_ptr<ItemPictureCache> pictures, QObject* parent)
      : QStyledItemDelegate(parent), pictures_(std::move(pictures)) {}

  void setCardSize(QSize size) { cardSize_ = size; }
  // The picture area of a card at `card`, for the given font.
  static QRectF pictureArea(const QRectF& card, const QFontMetrics& metrics);
  // The price line's font: the card's bold font, smaller until `text` fits `width` (down to kMinPricePixels).
  static QFont priceFont(const QFont& cardFont, const QString& text, int width);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  std::shared_ptr<ItemPictureCache> pictures_;
  QSize cardSize_{160, 235};
  mutable ItemCardBackdrop backdrop_;
  mutable ItemCardTexts texts_;
};

}  // namespace morvado
