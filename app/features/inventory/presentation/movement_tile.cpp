/*
 * Turns stock movements into painted list tiles. Rows handed to the view go into the list model,
 * which works out the texts and the direction of a tile on request by role; the delegate reads
 * them back to measure and paint. Measuring and painting share one layout function, so a row's
 * height and its drawing agree as long as both are given the same width and font. The muted colour
 * travels through the model, so the painted secondary texts match the label shown for an empty
 * history.
 */
#include "features/inventory/presentation/movement_tile.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/material_icon.h"
#include "domain/sell_unit.h"
#include "features/inventory/data/stock_movement_type.h"
#include "features/inventory/presentation/painted_text.h"
#include "core/widgets/stock_colors.h"

#include <QDateTime>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>

namespace morvado {

namespace {

const QString kTileSeparator = QStringLiteral(" · ");
constexpr int kTilePaddingX = 12;
constexpr int kTilePaddingY = 6;
constexpr int kTileSpacing = 6;      // between the arrow, the texts and the amounts, and around the line between tiles
constexpr int kTileArrowSide = 20;
constexpr int kTileLineGap = 2;

// A row whose item is gone still has quantities to format, so it falls back to the default unit.
SellUnit unitOf(const std::optional<Item>& item) {
  return item ? sellUnitFromStorage(item->sellUnit) : kDefaultSellUnit;
}

// Joins the parts that exist, so a missing one leaves no stray separator: "05 Mar, 02:30 PM · Bill
// #12 · by Cashier" for a sale without a note. The stored time is turned to local time first, and
// the English locale keeps the month name and AM/PM the same on a system in another language.
QString movementSubtitle(const StockMovement& movement) {
  QStringList parts{
      QLocale(QLocale::English).toString(movement.createdAt.toLocalTime(), QStringLiteral("dd MMM, hh:mm AP"))};
  if (const QString reference = movementReferenceText(movement); !reference.isEmpty()) parts << reference;
  if (movement.note && !movement.note->isEmpty()) parts << *movement.note;
  if (movement.staffName && !movement.staffName->isEmpty()) parts << QStringLiteral("by ") + *movement.staffName;
  return parts.join(kTileSeparator);
}

// Takes the font by value, so the caller's font stays as it was. The pixel size fixes the
// secondary lines at 12 and 11 while the title and the change follow the size of the view's font.
QFont atPixels(QFont font, int pixels) {
  font.setPixelSize(pixels);
  return font;
}

QFont atWeight(QFont font, QFont::Weight weight) {
  font.setWeight(weight);
  return font;
}

struct MovementTileFonts {
  QFont title;
  QFont subtitle;
  QFont change;
  QFont balance;
};

// The one source of the tile's fonts: layOutTile measures with them and paint draws with them. A
// font changed in just one of the two would cut or misplace text.
MovementTileFonts movementTileFonts(const QFont& font) {
  return {atWeight(font, QFont::DemiBold), atPixels(font, 12), atWeight(font, QFont::Bold), atPixels(font, 11)};
}

// Where a tile's parts go, in a row whose tile starts at `top`.
struct MovementTileLayout {
  QRect arrow;
  QRect title;
  QRect subtitle;
  QRect change;
  QRect balance;
  // Includes the padding above and below, but not the room of the dividing line, which the callers
  // add through tileLineSpace.
  int height = 0;
};

// Measures the texts and places them for one width. The amounts take what they need at the right,
// the title and subtitle get the rest, and the tallest of arrow, texts and amounts sets the
// height. With a title of 17, a subtitle wrapped to 30, a change of 17 and a balance of 14, the
// texts need 17 + 2 + 30 = 49 and the amounts 33, so the content is 49 and the tile 6 + 49 + 6 =
// 61.
MovementTileLayout layOutTile(const QModelIndex& index, const QFont& font, int left, int top, int width) {
  const MovementTileFonts fonts = movementTileFonts(font);
  const QFontMetrics title(fonts.title);
  const QFontMetrics subtitle(fonts.subtitle);
  const QSize titleSize = labelSize(title, index.data(MovementListModel::titleRole).toString());
  const QSize changeSize = labelSize(QFontMetrics(fonts.change), index.data(MovementListModel::changeRole).toString());
  const QSize balanceSize = labelSize(QFontMetrics(fonts.balance), index.data(MovementListModel::balanceRole).toString());
  // The wider amount sets the column for both, so the subtitle wraps clear of the change and the
  // balance alike.
  const int amounts = std::max(changeSize.width(), balanceSize.width());
  const int textLeft = left + kTilePaddingX + kTileArrowSide + kTileSpacing;
  // For a width of 400 and amounts of 50 this leaves 400 - 12 - 50 - 6 - 38 = 294. The floor of 1
  // keeps the wrapping rectangle from turning empty or negative in a very narrow list.
  const int textWidth = std::max(1, width - kTilePaddingX - amounts - kTileSpacing - (textLeft - left));
  const int subtitleHeight =
      subtitle
          .boundingRect(QRect(0, 0, textWidth, INT_MAX), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                        index.data(MovementListModel::subtitleRole).toString())
          .height();
  const int texts = titleSize.height() + kTileLineGap + subtitleHeight;
  const int numbers = changeSize.height() + kTileLineGap + balanceSize.height();
  const int content = std::max({kTileArrowSide, texts, numbers});
  const int contentTop = top + kTilePaddingY;
  MovementTileLayout layout;
  layout.arrow = QRect(left + kTilePaddingX, contentTop + (content - kTileArrowSide) / 2, kTileArrowSide, kTileArrowSide);
  // Both columns stand the tile's height, their two lines sharing it, each centred in its share.
  const auto [titleHeight, subtitleShare] = sharedHeights(content - kTileLineGap, titleSize.height(), subtitleHeight);
  layout.title = QRect(textLeft, contentTop, textWidth, titleHeight);
  layout.subtitle = QRect(textLeft, contentTop + titleHeight + kTileLineGap, textWidth, subtitleShare);
  const int right = left + width - kTilePaddingX;
  // With a content of 49 the two amounts share 47 and get 24 and 23, though they need 17 and 14.
  // Each box keeps its own text width and ends at the same right edge, so drawing them
  // left-aligned still lines them up on the right.
  const auto [changeHeight, balanceHeight] = sharedHeights(content - kTileLineGap, changeSize.height(), balanceSize.height());
  layout.change = QRect(right - changeSize.width(), contentTop, changeSize.width(), changeHeight);
  layout.balance = QRect(right - balanceSize.width(), contentTop + changeHeight + kTileLineGap, balanceSize.width(), balanceHeight);
  layout.height = kTilePaddingY + content + kTilePaddingY;
  return layout;
}

// The line between two tiles stands in the space above every tile but the first.
int tileLineSpace(const QModelIndex& index) { return index.row() > 0 ? kTileSpacing + 1 + kTileSpacing : 0; }

}  // namespace

// A reference needs both an id and a kind that names a document: an id on another kind gives an
// empty text, which movementSubtitle leaves out.
QString movementReferenceText(const StockMovement& movement) {
  if (!movement.refId) return {};
  const QString id = QString::number(*movement.refId);
  switch (StockMovementType::fromStorage(movement.type)) {
    case StockMovementType::sale:
    case StockMovementType::voided:
      return QStringLiteral("Bill #") + id;
    case StockMovementType::purchase:
      return QStringLiteral("PO #") + id;
    case StockMovementType::saleReturn:
      return QStringLiteral("Return #") + id;
    default:
      return {};
  }
}

// The sign comes from the test and the number from the magnitude, so a negative change is not
// signed twice. Zero counts as incoming, the same test as incomingRole, which picks the arrow and
// the colour.
QString movementChangeText(const StockMovement& movement, const std::optional<Item>& item) {
  const bool in = movement.change >= 0;
  // -0 counts as 0: its magnitude is written, never its sign.
  return (in ? QStringLiteral("+") : QStringLiteral("\u2212")) + unitOf(item).formatQty(std::fabs(movement.change));
}

// The rows and the flag change together inside the reset, since titles depend on both and the view
// must drop its old indexes and sizes.
void MovementListModel::show(std::vector<MovementTileRow> rows, bool showItemName) {
  beginResetModel();
  rows_ = std::move(rows);
  showItemName_ = showItemName;
  endResetModel();
}

// A flat list: rows have no children, so a valid parent has none to count.
int MovementListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant MovementListModel::data(const QModelIndex& index, int role) const {
  // The bounds check comes before the cast to an unsigned index below.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const MovementTileRow& row = rows_[static_cast<std::size_t>(index.row())];
  const StockMovement& movement = row.movement;
  switch (role) {
    case Qt::DisplayRole:
    case titleRole: {
      const QString kind = StockMovementType::fromStorage(movement.type).label();
      if (!showItemName_) return kind;
      return (row.item ? row.item->name : QStringLiteral("Deleted item")) + kTileSeparator + kind;
    }
    case subtitleRole:
      return movementSubtitle(movement);
    case changeRole:
      return movementChangeText(movement, row.item);
    case balanceRole:
      return QStringLiteral("→ ") + unitOf(row.item).formatQty(movement.balanceAfter);
    case incomingRole:
      return movement.change >= 0;
    default:
      return {};
  }
}

// The list is also the parent, which gives the delegate an owner: a view does not take ownership
// of the delegate set on it.
MovementTileDelegate::MovementTileDelegate(QListView* list) : QStyledItemDelegate(list), list_(list) {}

// Measures against the viewport's width because the wrapped subtitle decides the height. The
// hinted width of 1 keeps a tile from asking for more than the list has; paint then uses the row's
// real width.
QSize MovementTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int width = list_->viewport()->width();
  return {1, tileLineSpace(index) + layOutTile(index, option.font, 0, 0, width).height};
}

void MovementTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The cast holds for indexes that come straight from a MovementListModel. With a proxy model in
  // between, index.model() would be the proxy and this would be undefined behaviour.
  const auto& model = *static_cast<const MovementListModel*>(index.model());
  const bool dark = AppTheme::isDarkAt(option.widget);
  const int line = tileLineSpace(index);
  // The painter is shared with the view's other rows, so the fonts and pens set here are undone at
  // the end.
  painter->save();
  // The line sits 6 below the row's top and the tile starts at 13, past the line and the 6 under
  // it. The first row has neither.
  if (line > 0) {
    painter->fillRect(QRect(option.rect.left(), option.rect.top() + kTileSpacing, option.rect.width(), 1),
                      AppTheme::themeFor(dark).divider);
  }
  const MovementTileLayout layout = layOutTile(index, option.font, option.rect.left(), option.rect.top() + line, option.rect.width());
  const bool in = index.data(MovementListModel::incomingRole).toBool();
  const QColor colour = in ? kStockGreen : kStockRed;
  // The arrow's glyph drawn as an icon widget draws it, straight from the icon font.
  if (iconFontAvailable(IconStyle::filled)) {
    // The icon font turns the icon's name into its glyph by ligature. In another font the name
    // itself would appear as text, hence the check for the font before it.
    QFont arrowFont(iconFontFamily(IconStyle::filled));
    arrowFont.setPixelSize(kTileArrowSide);
    painter->setFont(arrowFont);
    painter->setPen(colour);
    painter->drawText(layout.arrow, Qt::AlignCenter, in ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"));
  }
  const MovementTileFonts fonts = movementTileFonts(option.font);
  painter->setFont(fonts.title);
  painter->setPen(option.palette.color(QPalette::WindowText));
  painter->drawText(layout.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                    fittedText(QFontMetrics(fonts.title), index.data(MovementListModel::titleRole).toString(),
                               layout.title.width()));
  painter->setFont(fonts.subtitle);
  painter->setPen(model.mutedText());
  painter->drawText(layout.subtitle, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                    index.data(MovementListModel::subtitleRole).toString());
  painter->setFont(fonts.change);
  painter->setPen(colour);
  painter->drawText(layout.change, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                    index.data(MovementListModel::changeRole).toString());
  painter->setFont(fonts.balance);
  painter->setPen(model.mutedText());
  painter->drawText(layout.balance, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                    index.data(MovementListModel::balanceRole).toString());
  painter->restore();
}

MovementHistoryView::MovementHistoryView(const QString& emptyText, QWidget* parent) : QStackedWidget(parent) {
  const QColor muted = palette().color(QPalette::PlaceholderText);
  empty_ = new QLabel(emptyText, this);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setStyleSheet(QStringLiteral("color: %1;").arg(muted.name()));
  list_ = new QListView(this);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // A new width wraps the subtitles again.
  list_->setResizeMode(QListView::Adjust);
  list_->viewport()->setAutoFillBackground(false);
  // The view does not own its model either, so the list is made its parent.
  model_ = new MovementListModel(list_);
  model_->setMutedText(muted);
  list_->setModel(model_);
  list_->setItemDelegate(new MovementTileDelegate(list_));
  // The first page added becomes the current one, so the empty text shows until showRows is
  // called.
  addWidget(empty_);
  addWidget(list_);
}

void MovementHistoryView::showRows(std::vector<MovementTileRow> rows, bool showItemName) {
  // Read before the move, after which `rows` can no longer tell whether there was anything to
  // show.
  const bool none = rows.empty();
  model_->show(std::move(rows), showItemName);
  setCurrentWidget(none ? static_cast<QWidget*>(empty_) : list_);
}

}  // namespace morvado
