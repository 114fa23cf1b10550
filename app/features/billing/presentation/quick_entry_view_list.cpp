/*
 * Supplies and paints the item rows of the quick entry list. The model holds the rows, the ids in
 * the cart and a callback for the price text, and answers data() with plain values by role; the
 * delegate draws from those roles and never sees an Item. New rows reset the model, while a new
 * cart set or price callback only signals dataChanged, so the view repaints and keeps its place. A
 * price that changes behind the same callback sends no signal, so the owner has to refresh the
 * rows itself.
 */
#include "features/billing/presentation/quick_entry_view_list.h"

#include "core/widgets/app_fonts.h"
#include "core/widgets/app_theme.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

namespace morvado {

namespace {

const QColor kInCartGreen{0x38, 0xA1, 0x69};
constexpr int kQuickEntryRowHeight = 56;
constexpr int kBadge = 36;
constexpr int kMark = 24;

}  // namespace

QString nameInitial(const QString& name) { return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(); }

void QuickEntryItemModel::setItems(std::vector<Item> items) {
  beginResetModel();
  items_ = std::move(items);
  endResetModel();
}

void QuickEntryItemModel::setPriceText(std::function<QString(const Item&)> priceText) {
  priceText_ = std::move(priceText);
  // With no rows, index(rowCount() - 1) would be an invalid index, so nothing is signalled.
  if (!items_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
}

void QuickEntryItemModel::setItemIdsInCart(std::set<std::int64_t> ids) {
  // A cart change that leaves the set of items the same, such as a new quantity, causes no
  // repaint.
  if (ids == inCart_) return;
  inCart_ = std::move(ids);
  if (!items_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
}

int QuickEntryItemModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant QuickEntryItemModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Item& item = itemAt(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return item.name;
    case QuickEntryItemDelegate::codeRole:
      return item.code.value_or(QString());
    case QuickEntryItemDelegate::priceRole:
      return priceText_ ? priceText_(item) : QString();
    case QuickEntryItemDelegate::inCartRole:
      return inCart_.count(item.id) > 0;
    default:
      return {};
  }
}

QSize QuickEntryItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), kQuickEntryRowHeight};
}

void QuickEntryItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  const bool dark = AppTheme::isDarkAt(option.widget);
  const QColor primary = AppTheme::primaryFor(dark);
  const QColor text = option.palette.color(QPalette::Text);
  const QColor muted = option.palette.color(QPalette::PlaceholderText);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (option.state & QStyle::State_MouseOver) painter->fillRect(option.rect, AppTheme::primaryTint(dark));

  // The content is inset by 12 pixels on both sides, while the hover fill above covers the full
  // width.
  const QRect row = option.rect.adjusted(12, 0, -12, 0);
  const QRect badge(row.left(), row.center().y() - kBadge / 2, kBadge, kBadge);
  QColor badgeFill = primary;
  badgeFill.setAlphaF(0.12F);
  painter->setPen(Qt::NoPen);
  painter->setBrush(badgeFill);
  painter->drawRoundedRect(badge, 8, 8);
  QFont bold = option.font;
  bold.setBold(true);
  painter->setFont(bold);
  painter->setPen(primary);
  painter->drawText(badge, Qt::AlignCenter, nameInitial(index.data(Qt::DisplayRole).toString()));

  const QRect mark(row.right() - kMark, row.center().y() - kMark / 2, kMark, kMark);
  const bool inCart = index.data(inCartRole).toBool();
  painter->setPen(Qt::NoPen);
  painter->setBrush(inCart ? kInCartGreen : badgeFill);
  painter->drawEllipse(mark);
  painter->setPen(QPen(inCart ? QColor(Qt::white) : primary, 2));
  // A tick for an item in the cart, a plus otherwise. QRect::right() is left + 23 for a width of
  // 24, so right() - 6 puts the end of the plus at 17, against its start at 7.
  QPainterPath sign;
  if (inCart) {
    sign.moveTo(mark.left() + 7, mark.center().y());
    sign.lineTo(mark.left() + 11, mark.center().y() + 4);
    sign.lineTo(mark.right() - 6, mark.top() + 8);
  } else {
    sign.moveTo(mark.center().x(), mark.top() + 7);
    sign.lineTo(mark.center().x(), mark.bottom() - 6);
    sign.moveTo(mark.left() + 7, mark.center().y());
    sign.lineTo(mark.right() - 6, mark.center().y());
  }
  painter->setBrush(Qt::NoBrush);
  painter->drawPath(sign);

  const QString price = index.data(priceRole).toString();
  // Measured in the bold font it is drawn with; the price takes its full width and the name gets
  // what remains.
  const int priceWidth = QFontMetrics(bold).horizontalAdvance(price);
  const QRect priceRect(mark.left() - 12 - priceWidth, row.top(), priceWidth, row.height());
  painter->setFont(bold);
  painter->setPen(text);
  painter->drawText(priceRect, Qt::AlignVCenter | Qt::AlignRight, price);

  // For a row rect 400 wide starting at 0 and a price 60 wide, the badge ends at 47, the mark
  // starts at 363 and the price at 291. The text then starts at 59 and is 291 - 47 - 24 = 220
  // wide, which leaves 12 pixels free on either side.
  const QRect textRect(badge.right() + 12, row.top() + 8, priceRect.left() - badge.right() - 24, row.height() - 16);
  const QString code = index.data(codeRole).toString();
  const QFontMetrics nameMetrics(option.font);
  painter->setFont(option.font);
  painter->setPen(text);
  const QString name = nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textRect.width());
  // Without a code the name is centred in the row; with one it moves to the top and the code goes
  // below.
  painter->drawText(textRect, (code.isEmpty() ? Qt::AlignVCenter : Qt::AlignTop) | Qt::AlignLeft, name);
  if (!code.isEmpty()) {
    // The code in the fixed face, a little smaller than the name.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A font is sized either in pixels or in points, and pixelSize() is -1 for the latter, so the
    // size is copied in the unit that was set.
    if (option.font.pixelSize() > 0) {
      mono.setPixelSize(option.font.pixelSize());
    } else {
      mono.setPointSizeF(option.font.pointSizeF());
    }
    mono = scaledFont(mono, 0.85);
    painter->setFont(mono);
    painter->setPen(muted);
    painter->drawText(textRect, Qt::AlignBottom | Qt::AlignLeft,
                      QFontMetrics(mono).elidedText(code, Qt::ElideRight, textRect.width()));
  }
  painter->restore();
}

}  // namespace morvado
