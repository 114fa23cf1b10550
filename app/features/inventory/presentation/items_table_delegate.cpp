/*
 * Draws the cells of the products table and handles the mouse on its row actions without creating
 * a widget per row. Painting picks a drawing by the column's kind: plain text goes to the stock
 * item painting, the rest is drawn over an item background with its text removed. Painting, clicks
 * and tooltips all take the action rectangles from ItemRowActions::targets for the same cell
 * rectangle, so a target is identified by its place in that list. Mouse events record a hovered
 * and a pressed cell with such a place; the next paint reads them back to choose each action's
 * look. An action runs on release, not on press.
 */
#include "features/inventory/presentation/items_table_delegate.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/material_icon.h"
#include "features/inventory/presentation/items_table_model.h"
#include "features/inventory/presentation/painted_text.h"
#include "features/inventory/presentation/stock_qty_display.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>

namespace morvado {

namespace {

const QColor kItemsTableMutedText{0x55, 0x5A, 0x91};
const QColor kItemsTableChipFill{128, 128, 128, 40};
constexpr int kItemsTableChipPaddingX = 8;
// The padding is read both when a chip is measured and when it is painted; the two must agree or
// the text is shortened in a column sized to fit it.
constexpr int kItemsTableChipRadius = 6;

// The cast is unchecked: the view must hold an ItemsTableModel directly, with no proxy model
// between, and the index must be valid, since an invalid one has a null model.
const ItemsTableModel& itemsTableModelOf(const QModelIndex& index) { return *static_cast<const ItemsTableModel*>(index.model()); }

// The reference points into the model's own list, so it must not be kept across anything that may
// change the rows; editorEvent takes a copy for that reason.
const Item& itemsTableItemAt(const QModelIndex& index) {
  return itemsTableModelOf(index).items()[static_cast<std::size_t>(index.row())];
}

// The place in the cell's row of actions under `point`, if any; where two overlap, the later lies on top.
std::optional<int> rowActionAt(const QRect& cell, const QPoint& point) {
  const std::vector<ItemRowActions::Target> targets = ItemRowActions::targets(cell);
  // Converted to int before the subtraction, so an empty list starts at -1 and the loop is skipped
  // instead of wrapping round to a huge unsigned index.
  for (auto at = static_cast<int>(targets.size()) - 1; at >= 0; --at) {
    if (targets[static_cast<std::size_t>(at)].rect.contains(point)) return at;
  }
  return std::nullopt;
}

QColor cellTextColour(const QStyleOptionViewItem& option) { return option.palette.color(QPalette::WindowText); }

// A chip holds its text between its padding and, as a framed label does, an indent of an "x" split on both sides.
int chipWidthFor(const QFontMetrics& metrics, const QString& text) {
  // With text 50 wide and an "x" 7 wide this gives 50 + 16 + 7 = 73.
  return labelSize(metrics, text).width() + 2 * kItemsTableChipPaddingX + metrics.horizontalAdvance(QLatin1Char('x'));
}

}  // namespace

// The picture cache may be null, which leaves every picture cell with the placeholder. `run` is
// called without a check and so must hold a callable.
ItemsTableDelegate::ItemsTableDelegate(std::shared_ptr<ItemPictureCache> pictures, RunAction run, QObject* parent)
    : QStyledItemDelegate(parent), pictures_(std::move(pictures)), run_(std::move(run)) {}

// A column of codes has to be measured with this same font, as paint draws the code chip in it.
// The style hint lets Qt fall back to another fixed-width font where no family has that name.
QFont ItemsTableDelegate::skuFont(const QFont& base) {
  QFont font = base;
  font.setFamily(QStringLiteral("monospace"));
  font.setStyleHint(QFont::Monospace);
  return font;
}

// A chip 73 wide asks for 73 + 8 + 2 = 83, so paintChip still finds room for it after taking off
// both margins.
int ItemsTableDelegate::chipCellWidth(const QFontMetrics& metrics, const QString& text) {
  // The chip, the cell's margins and the grid line.
  return chipWidthFor(metrics, text) + 2 * kCellMargin + 2;
}

void ItemsTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const ItemsTableModel& model = itemsTableModelOf(index);
  const ItemsTableColumn kind = model.columnKind(index.column());
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  const Item& item = itemsTableItemAt(index);
  const bool hasCode = item.code && !item.code->isEmpty();
  // Plain text cells are drawn as the view draws any item; the others on its bare background.
  if (kind == ItemsTableColumn::price || (kind == ItemsTableColumn::sku && !hasCode)) {
    // The untouched option is passed on, because the base class fills in the text from the model
    // itself.
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // With the text gone the style draws only what lies behind it, such as the selection; otherwise
  // the model's text would show through the custom drawing.
  cell.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
  const bool dark = model.look().dark;
  switch (kind) {
    case ItemsTableColumn::picture:
      paintPicture(painter, option.rect, item, dark);
      break;
    case ItemsTableColumn::details:
      paintDetails(painter, option, item);
      break;
    case ItemsTableColumn::sku:
      // The code can be dereferenced here because cells with a missing or empty code have already
      // returned above.
      paintChip(painter, option.rect, *item.code, skuFont(option.font), cellTextColour(option));
      break;
    case ItemsTableColumn::category:
      paintChip(painter, option.rect, model.categoryText(item), option.font, cellTextColour(option));
      break;
    case ItemsTableColumn::stock:
      StockQtyDisplay::paint(painter, option.rect, item, dark, option.font);
      break;
    case ItemsTableColumn::actions:
      paintActions(painter, option, index);
      break;
    case ItemsTableColumn::price:
      break;
  }
}

// Drawn on first use for each pair of look and pixel ratio, then reused. The returned reference
// stays good when more are added, since a std::map does not move its entries.
const QPixmap& ItemsTableDelegate::placeholder(bool dark, qreal ratio) const {
  const auto key = std::make_tuple(dark, ratio);
  auto found = placeholders_.find(key);
  if (found != placeholders_.end()) return found->second;
  QPixmap drawn(QSize(kPictureSide, kPictureSide) * ratio);
  // Set before the painter opens, so drawing below is in logical units: at ratio 1.5 the pixmap
  // has 60 by 60 pixels but is still painted as 40 by 40.
  drawn.setDevicePixelRatio(ratio);
  drawn.fill(Qt::transparent);
  QPainter painter(&drawn);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(0, 0, kPictureSide, kPictureSide), kPictureRadius, kPictureRadius);
  painter.fillPath(clip, AppTheme::primaryTint(dark));
  QColor iconColour = AppTheme::primaryFor(dark);
  iconColour.setAlphaF(dark ? 0.9F : 0.45F);
  // 40 * 0.45 gives an icon of 18, placed (40 - 18) / 2 = 11 from the left and top edges.
  const int side = static_cast<int>(std::lround(kPictureSide * 0.45));
  const QPixmap icon = materialIcon(QStringLiteral("fastfood"), side, IconStyle::filled, iconColour)
                           .pixmap(QSize(side, side), ratio);
  painter.drawPixmap(QRect((kPictureSide - side) / 2, (kPictureSide - side) / 2, side, side), icon);
  // The painter must let go of the pixmap before it is moved into the map.
  painter.end();
  return placeholders_.emplace(key, std::move(drawn)).first->second;
}

void ItemsTableDelegate::paintPicture(QPainter* painter, const QRect& cell, const Item& item, bool dark) const {
  const QRect square(cell.left() + (cell.width() - kPictureSide) / 2, cell.top() + (cell.height() - kPictureSide) / 2,
                     kPictureSide, kPictureSide);
  const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  ItemPictureCache::Picture shown;
  if (item.imagePath && !item.imagePath->isEmpty() && pictures_) {
    // The cache is asked for device pixels, so a square of 40 at ratio 2 requests 80 by 80 and
    // stays sharp.
    shown = pictures_->picture(*item.imagePath, (QSizeF(square.size()) * ratio).toSize());
  }
  // A picture still pending and one that yielded no image look the same here: both get the
  // placeholder.
  if (!shown.ready || shown.image.isNull()) {
    painter->drawPixmap(square.topLeft(), placeholder(dark, ratio));
    return;
  }
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(square), kPictureRadius, kPictureRadius);
  // Intersecting keeps whatever clip the painter already has; replacing it could let the picture
  // spill outside the area being repainted.
  painter->setClipPath(clip, Qt::IntersectClip);
  // The image is scaled to cover the square with its proportions kept: 200 by 100 becomes 80 by
  // 40, and the clip cuts off the surplus width.
  const QSize cover = shown.image.size().scaled(square.size(), Qt::KeepAspectRatioByExpanding);
  painter->drawImage(QRect(square.center() - QPoint(cover.width() / 2, cover.height() / 2), cover), shown.image);
  painter->restore();
}

void ItemsTableDelegate::paintDetails(QPainter* painter, const QStyleOptionViewItem& option, const Item& item) const {
  const QRect box = option.rect.adjusted(kCellMargin, 0, -kCellMargin, 0);
  QFont bold = option.font;
  bold.setBold(true);
  // The name's line is as high as the fonts its letters need; both lines stand centred, as a label's do.
  QTextLayout name(fittedText(QFontMetrics(bold), item.name, box.width()), bold);
  name.beginLayout();
  QTextLine line = name.createLine();
  // The name was already shortened to the box, so the line is made practically endless to keep the
  // layout from wrapping it.
  line.setLineWidth(std::numeric_limits<int>::max() / 4);
  name.endLayout();
  const QFontMetricsF idMetrics(option.font);
  // In a box 56 high with lines of 18.4 and 16.2, the sum rounds up to 35 and the text starts
  // floor(10.5) = 10 below the top.
  const qreal top = box.top() + std::floor((box.height() - std::ceil(line.height() + idMetrics.height())) / 2.0);
  painter->save();
  painter->setPen(cellTextColour(option));
  name.draw(painter, QPointF(box.left(), top));
  painter->setFont(option.font);
  painter->setPen(kItemsTableMutedText);
  // Drawing text at a point places its baseline there, hence the ascent added below the name's
  // line.
  painter->drawText(QPointF(box.left(), top + line.height() + idMetrics.ascent()), QStringLiteral("ID: #%1").arg(item.id));
  painter->restore();
}

void ItemsTableDelegate::paintChip(QPainter* painter, const QRect& cell, const QString& text, const QFont& font,
                                   const QColor& cellTextColour) {
  // The chip stands the whole height of its cell.
  const QFontMetrics metrics(font);
  const int room = cell.width() - 2 * kCellMargin;
  // In a narrow column the chip shrinks to the room available and fittedText shortens its text to
  // match.
  const int width = std::min(room, chipWidthFor(metrics, text));
  const int indent = metrics.horizontalAdvance(QLatin1Char('x')) / 2;
  const QRect chip(cell.left() + kCellMargin, cell.top(), width, cell.height());
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(kItemsTableChipFill);
  painter->drawRoundedRect(chip, kItemsTableChipRadius, kItemsTableChipRadius);
  painter->setFont(font);
  painter->setPen(cellTextColour);
  const QRect textBox = chip.adjusted(kItemsTableChipPaddingX + indent, 0, -kItemsTableChipPaddingX, 0);
  painter->drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                    fittedText(metrics, text, textBox.width()));
  painter->restore();
}

void ItemsTableDelegate::paintActions(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  const bool here = hoveredCell_ == index;
  const bool pressedHere = pressedCell_ == index;
  int at = 0;
  // The counter stands for the place in ItemRowActions::targets, so this relies on the callback
  // being called once per target in that list's order.
  ItemRowActions::paint(painter, option.rect, cellTextColour(option), option.widget,
                        [&](const ItemRowActions::Target&) {
                          const ItemRowActions::TargetState state{
                              .hovered = here && hoveredTarget_ == at,
                              .pressed = pressedHere && pressedTarget_ == at && hoveredTarget_ == at};
                          ++at;
                          return state;
                        });
}

// Moves the hover to a new cell and place, repainting both the cell left behind and the one
// entered. An invalid index with no target clears it. The indexes kept are persistent, so they
// follow their row when the model moves it.
void ItemsTableDelegate::pointAt(const QModelIndex& index, std::optional<int> target, const QWidget* view) {
  // Mouse moves inside one action end here, which spares a repaint for each of them.
  if (hoveredCell_ == index && hoveredTarget_ == target) return;
  const auto* itemView = qobject_cast<const QAbstractItemView*>(view);
  if (itemView && hoveredCell_.isValid()) const_cast<QAbstractItemView*>(itemView)->update(hoveredCell_);
  hoveredCell_ = index;
  hoveredTarget_ = target;
  if (itemView && index.isValid()) const_cast<QAbstractItemView*>(itemView)->update(index);
}

bool ItemsTableDelegate::eventFilter(QObject* watched, QEvent* event) {
  auto* viewport = qobject_cast<QWidget*>(watched);
  auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
  // Anything but an item view's viewport goes to the base class, whose own filter serves cell
  // editors.
  if (!view || view->viewport() != viewport) return QStyledItemDelegate::eventFilter(watched, event);
  if (event->type() == QEvent::Leave) pointAt({}, std::nullopt, view);
  return false;
}

// Returning true tells the view the event is dealt with; false leaves it to the view's usual
// handling, such as selection. Moves return false even over an action, as they only update the
// hover.
bool ItemsTableDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
  const auto& table = *static_cast<const ItemsTableModel*>(model);
  if (table.columnKind(index.column()) != ItemsTableColumn::actions) {
    // The mouse has gone from the actions to another column of the table, so no action may stay
    // highlighted.
    if (event->type() == QEvent::MouseMove) pointAt({}, std::nullopt, option.widget);
    return false;
  }
  switch (event->type()) {
    case QEvent::MouseMove: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      pointAt(index, rowActionAt(option.rect, mouse->position().toPoint()), option.widget);
      return false;
    }
    case QEvent::MouseButtonPress:
    // The second press of a quick pair arrives as a double click, so it has to count as a press or
    // the release after it would match nothing.
    case QEvent::MouseButtonDblClick: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      pressedCell_ = index;
      pressedTarget_ = rowActionAt(option.rect, mouse->position().toPoint());
      pointAt(index, pressedTarget_, option.widget);
      return pressedTarget_.has_value();
    }
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      const std::optional<int> released = rowActionAt(option.rect, mouse->position().toPoint());
      // A click needs press and release on the same action of the same cell. The check on
      // `released` matters because two empty places would otherwise compare equal.
      const bool clicked = pressedCell_ == index && released && released == pressedTarget_;
      // The press is forgotten before the action runs, whether or not this was a click, so the
      // action starts with no press held.
      pressedCell_ = QPersistentModelIndex();
      pressedTarget_.reset();
      if (auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget))) view->update(index);
      if (!clicked) return false;
      const ItemRowActions::Target target = ItemRowActions::targets(option.rect)[static_cast<std::size_t>(*released)];
      // A copy, since the action may change the model's rows while it still uses the item, and the
      // menu needs it after this function has returned.
      const Item item = itemsTableItemAt(index);
      if (target.action) {
        run_(*target.action, item);
        return true;
      }
      auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget));
      if (!view) return false;
      QMenu* menu = ItemRowActions::menu(view, cellTextColour(option),
                                         [run = run_, item](ItemRowAction action) { run(action, item); });
      // The target's rectangle is in viewport coordinates, so the viewport has to do the mapping,
      // not the view.
      menu->popup(view->viewport()->mapToGlobal(target.rect.bottomLeft()));
      return true;
    }
    default:
      return false;
  }
}

bool ItemsTableDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
  // The validity check must come before the column check, which reads the model through the index.
  if (event->type() != QEvent::ToolTip || !index.isValid() ||
      itemsTableModelOf(index).columnKind(index.column()) != ItemsTableColumn::actions) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
  const std::optional<int> at = rowActionAt(option.rect, event->pos());
  if (!at) {
    // Between two actions an earlier tooltip is taken down, and true is returned so that the
    // default handling shows none in its place.
    QToolTip::hideText();
    return true;
  }
  const ItemRowActions::Target target = ItemRowActions::targets(option.rect)[static_cast<std::size_t>(*at)];
  // Passing the target's rectangle makes Qt hide the tooltip once the mouse leaves that action,
  // not only when it leaves the cell.
  QToolTip::showText(event->globalPos(), ItemRowActions::tooltip(target), view->viewport(), target.rect);
  return true;
}

}  // namespace morvado
