/*
 * Draws stock items as cards in a list view and turns mouse events on them into two actions. The
 * model holds a shared item list plus the indices to show, and tells the view either to reset or
 * to repaint just the changed rows. The delegate computes all geometry from the cell and the font,
 * and uses the same button rectangle for painting, clicks and the tooltip. Hover and press are
 * kept as persistent indexes, which a model reset makes invalid, so a press does not carry over to
 * a different set of cards.
 */
#include "features/inventory/presentation/stock_card_list.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/material_icon.h"
#include "domain/sell_unit.h"
#include "features/inventory/data/stock_status.h"
#include "core/widgets/changed_row_runs.h"
#include "features/inventory/presentation/painted_text.h"
#include "features/inventory/presentation/stock_qty_display.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QStyleOptionToolButton>
#include <QToolTip>

#include <algorithm>

namespace morvado {

namespace {

const QString kCardSeparator = QStringLiteral(" · ");
// Inside the card's one-pixel border.
constexpr int kCardPaddingLeft = 15;
constexpr int kCardPaddingRight = 11;
constexpr int kCardPaddingY = 11;
constexpr int kCardSpacing = 6;
constexpr int kCardTextGap = 2;
// A tool button around its 16-pixel icon.
constexpr int kCardButtonWidth = 24;
constexpr int kCardButtonHeight = 23;

QFont cardNameFont(const QFont& font) {
  QFont name = font;
  name.setWeight(QFont::DemiBold);
  return name;
}

QFont cardFontOf(const TextStyleSpec& style) {
  QFont font;
  font.setFamilies(style.families);
  font.setPixelSize(style.size);
  font.setWeight(static_cast<QFont::Weight>(style.weight));
  return font;
}

// The tallest of the two text lines, the stock display and the button decides. Measuring a fixed
// "0" instead of the item's texts gives every row the same height.
int cardContentHeight(const QFont& font) {
  const QString sample = QStringLiteral("0");
  const int texts = labelSize(QFontMetrics(cardNameFont(font)), sample).height() + kCardTextGap +
                    labelSize(QFontMetrics(cardFontOf(AppTheme::lightTheme().text(TextStyle::bodySmall))), sample).height();
  return std::max({texts, StockQtyDisplay::height(font), kCardButtonHeight});
}

// The gap belongs to the cell but not to the card: a cell 68 high holds a card 62 high.
QRect cardInCell(const QRect& cell) { return cell.adjusted(0, 0, 0, -StockCardDelegate::kGap); }

}  // namespace

// Each entry of `shown` must be a valid index into `items`. Equal ids in the same order count as
// the same cards, even if their places in the list moved; anything else resets the model.
void StockCardModel::show(StockItems items, std::vector<std::uint32_t> shown, StockCardLook look) {
  // The sizes are compared first because std::equal reads as many entries of `shown_` as `shown`
  // has.
  const bool sameCards = shown.size() == shown_.size() &&
                         std::equal(shown.begin(), shown.end(), shown_.begin(), [&](std::uint32_t next, std::uint32_t was) {
                           return (*items)[next].id == (*items_)[was].id;
                         });
  if (!sameCards) {
    beginResetModel();
    items_ = std::move(items);
    shown_ = std::move(shown);
    look_ = std::move(look);
    endResetModel();
    return;
  }
  // The same cards again (a sale changed some stock): only those that draw differently are redrawn.
  const bool sameLook = look == look_;
  // A new look marks every row as changed. Otherwise the old and new items are compared row by
  // row, which must happen before the members are overwritten below.
  std::vector<bool> changed(shown.size(), !sameLook);
  if (sameLook) {
    for (std::size_t row = 0; row < shown.size(); ++row) changed[row] = !((*items)[shown[row]] == (*items_)[shown_[row]]);
  }
  // The members are replaced before the signal, so a view that reads the model in response gets
  // the new items.
  items_ = std::move(items);
  shown_ = std::move(shown);
  look_ = std::move(look);
  for (const auto& [first, last] : changedRowRuns(changed)) emit dataChanged(index(first), index(last));
}

// A missing or empty code and an unset cost price are left out together with their separator, so
// the shortest form is just the alert level.
QString StockCardModel::subtitleOf(const Item& item) const {
  QStringList parts;
  if (item.code && !item.code->isEmpty()) parts << *item.code;
  if (item.costPrice) parts << QStringLiteral("Cost ") + look_.money.format(*item.costPrice);
  parts << QStringLiteral("Alert at ") + sellUnitFromStorage(item.sellUnit).formatQty(effectiveLowStockThreshold(item));
  return parts.join(kCardSeparator);
}

int StockCardModel::rowCount(const QModelIndex& parent) const {
  // A flat list: rows have no children, so a valid parent gets 0.
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

// The delegate paints from itemAt, not from here. The name serves what asks a model for its
// display text, such as the view's keyboard search.
QVariant StockCardModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  return role == Qt::DisplayRole ? QVariant(itemAt(index.row()).name) : QVariant();
}

StockCardDelegate::StockCardDelegate(ItemAction adjust, ItemAction history, QObject* parent)
    : QStyledItemDelegate(parent), adjust_(std::move(adjust)), history_(std::move(history)) {}

// For example, with contents 40 high: 2 * 11 + 40 + 6 = 68.
int StockCardDelegate::rowHeight(const QFont& font) { return 2 * kCardPaddingY + cardContentHeight(font) + kGap; }

// A cell of 300 by 68 at the origin has contents from x 15 to 288 and 40 high from y 11, so the
// button stands at x 288 + 1 - 24 = 265 and y 11 + (40 - 23) / 2 = 19. The + 1 is there because
// QRect::right() is the last pixel inside.
QRect StockCardDelegate::historyButton(const QRect& cell) {
  const QRect card = cardInCell(cell);
  const QRect content = card.adjusted(kCardPaddingLeft, kCardPaddingY, -kCardPaddingRight, -kCardPaddingY);
  return {content.right() + 1 - kCardButtonWidth, content.top() + (content.height() - kCardButtonHeight) / 2,
          kCardButtonWidth, kCardButtonHeight};
}

QSize StockCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {1, rowHeight(option.font)};
}

// The reference points into the cache and holds until a call with another width clears it, so use
// it at once. All cached entries share one width, which is why looking at the first is enough.
const QPixmap& StockCardDelegate::frame(QSize size, bool dark, qreal ratio) const {
  // A resized window passes through many widths: only the current one's looks are kept.
  if (!frames_.empty() && std::get<0>(frames_.begin()->first) != size.width()) frames_.clear();
  const auto key = std::make_tuple(size.width(), size.height(), dark, ratio);
  auto found = frames_.find(key);
  if (found != frames_.end()) return found->second;
  const ThemeData& theme = AppTheme::themeFor(dark);
  // One row taller than the card for the shadow, which is shifted down by a pixel and so falls
  // into the gap. A card of 300 by 62 at ratio 2 takes 600 by 126 device pixels.
  QPixmap drawn(QSize(size.width(), size.height() + 1) * ratio);
  drawn.setDevicePixelRatio(ratio);
  drawn.fill(Qt::transparent);
  QPainter painter(&drawn);
  painter.setRenderHint(QPainter::Antialiasing);
  // A one-pixel pen is centred on its path, so half a pixel inwards puts the border exactly on the
  // outermost pixels.
  const QRectF outline = QRectF(0, 0, size.width(), size.height()).adjusted(0.5, 0.5, -0.5, -0.5);
  // The style sheet's radius is the border's outer edge; the pen runs half a pixel inside it.
  const qreal radius = theme.cardRadius - 0.5;
  if (theme.cardShadow.alpha() > 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.cardShadow);
    painter.drawRoundedRect(outline.translated(0, 1), radius, radius);
  }
  painter.setPen(QPen(theme.cardBorder, 1));
  painter.setBrush(theme.cardColor);
  painter.drawRoundedRect(outline, radius, radius);
  // The painter has to let go of the pixmap before it is moved into the cache.
  painter.end();
  return frames_.emplace(key, std::move(drawn)).first->second;
}

// Lays the card out from right to left: button, stock, then the texts in what remains. The cast
// needs the view to use a StockCardModel directly, with no proxy model between.
void StockCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto& model = *static_cast<const StockCardModel*>(index.model());
  const Item& item = model.itemAt(index.row());
  const bool dark = model.look().dark;
  const ThemeData& theme = AppTheme::themeFor(dark);
  const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  const QRect card = cardInCell(option.rect);
  painter->drawPixmap(card.topLeft(), frame(card.size(), dark, ratio));

  const QRect content = card.adjusted(kCardPaddingLeft, kCardPaddingY, -kCardPaddingRight, -kCardPaddingY);
  const QRect button = historyButton(option.rect);
  const QSize stockSize = StockQtyDisplay::size(item, option.font);
  // With the button at x 265 and a stock display 80 wide, this starts at 265 - 6 - 80 = 179, which
  // leaves 179 - 6 - 15 = 158 for the texts.
  const QRect stock(button.left() - kCardSpacing - stockSize.width(), content.top(), stockSize.width(), content.height());
  StockQtyDisplay::paint(painter, stock, item, dark, option.font);

  QStyleOptionToolButton tool;
  tool.initFrom(option.widget);
  tool.rect = button;
  // initFrom takes over the state of the whole list, so its hover and focus are removed and the
  // button's own state is set instead.
  tool.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
  tool.state |= QStyle::State_AutoRaise;
  const bool pressed = pressedButton_ == index;
  if (hoveredButton_ == index) tool.state |= QStyle::State_MouseOver;
  tool.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
  tool.subControls = QStyle::SC_ToolButton;
  tool.activeSubControls = hoveredButton_ == index || pressed ? QStyle::SC_ToolButton : QStyle::SC_None;
  tool.toolButtonStyle = Qt::ToolButtonIconOnly;
  tool.iconSize = QSize(16, 16);
  tool.icon = materialIcon(QStringLiteral("history"), 20, IconStyle::outlined, option.palette.color(QPalette::WindowText));
  QApplication::style()->drawComplexControl(QStyle::CC_ToolButton, &tool, painter, nullptr);

  const QFont name = cardNameFont(option.font);
  const TextStyleSpec& small = theme.text(TextStyle::bodySmall);
  const QFont subtitle = cardFontOf(small);
  const QFontMetrics nameMetrics(name);
  const QFontMetrics subtitleMetrics(subtitle);
  const QString subtitleText = model.subtitleOf(item);
  // Zero at least, as a very narrow list would otherwise give a negative width.
  const int width = std::max(0, stock.left() - kCardSpacing - content.left());
  // The name and the line below it share the card's height, each centred in its share.
  const auto [nameHeight, subtitleHeight] = sharedHeights(content.height() - kCardTextGap, labelSize(nameMetrics, item.name).height(),
                                                          labelSize(subtitleMetrics, subtitleText).height());
  // The same painter goes on to draw other cards, so its font and pen are put back afterwards.
  painter->save();
  painter->setFont(name);
  painter->setPen(option.palette.color(QPalette::WindowText));
  painter->drawText(QRect(content.left(), content.top(), width, nameHeight),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, fittedText(nameMetrics, item.name, width));
  painter->setFont(subtitle);
  painter->setPen(small.color);
  painter->drawText(QRect(content.left(), content.top() + nameHeight + kCardTextGap, width, subtitleHeight),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, fittedText(subtitleMetrics, subtitleText, width));
  painter->restore();
}

// A press only remembers the button; the release decides which action runs. Moves and presses
// return false, so the view still handles them itself.
bool StockCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
  auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget));
  const auto& cards = *static_cast<const StockCardModel*>(model);
  switch (event->type()) {
    case QEvent::MouseMove: {
      // With no mouse button held, move events arrive only if the view's viewport has mouse
      // tracking on.
      const bool over = historyButton(option.rect).contains(static_cast<QMouseEvent*>(event)->position().toPoint());
      const QPersistentModelIndex hovered = over ? QPersistentModelIndex(index) : QPersistentModelIndex();
      // Moves that change nothing cause no repaint. On a change, both the card left and the
      // current one are redrawn.
      if (hovered != hoveredButton_ && view) {
        if (hoveredButton_.isValid()) view->update(hoveredButton_);
        hoveredButton_ = hovered;
        view->update(index);
      }
      return false;
    }
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton && historyButton(option.rect).contains(mouse->position().toPoint())) {
        pressedButton_ = index;
        if (view) view->update(index);
      }
      return false;
    }
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      const bool onButton = historyButton(option.rect).contains(mouse->position().toPoint());
      // Pressed on one card's button and released on another's, this is false and nothing opens.
      // The remembered press is cleared on every left release, whatever the outcome.
      const bool buttonClicked = onButton && pressedButton_ == index;
      pressedButton_ = QPersistentModelIndex();
      if (view) view->update(index);
      // The card answers any release on it, as a pressed card does; its button only its own click.
      if (onButton && !buttonClicked) return true;
      // A copy, because an action may lead to show(), which replaces the list a reference would
      // point into.
      const Item item = cards.itemAt(index.row());
      if (buttonClicked) {
        history_(item);
      } else if (cardInCell(option.rect).contains(mouse->position().toPoint())) {
        adjust_(item);
      }
      // A release in the gap below a card is consumed too, but runs no action.
      return true;
    }
    default:
      return false;
  }
}

bool StockCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
  const QRect button = historyButton(option.rect);
  // Outside the button an old tooltip is hidden and the event counts as handled, so the base class
  // shows none.
  if (!button.contains(event->pos())) {
    QToolTip::hideText();
    return true;
  }
  // The rectangle, in viewport coordinates, makes Qt hide the tooltip once the mouse leaves the
  // button.
  QToolTip::showText(event->globalPos(), QStringLiteral("History"), view->viewport(), button);
  return true;
}

}  // namespace morvado
