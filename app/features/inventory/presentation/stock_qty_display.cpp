/*
 * Measures and paints an item's quantity above its status chip. stockQtyLines works out the texts
 * and their natural sizes, and both size and paint start from it, so what is measured is what gets
 * drawn. height adds up the same parts without an item, so a change to the gaps or paddings in one
 * sum must be made in the other. Nothing is kept between calls.
 */
#include "features/inventory/presentation/stock_qty_display.h"

#include "features/inventory/data/stock_status.h"
#include "features/inventory/presentation/painted_text.h"
#include "core/widgets/stock_colors.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace morvado {

namespace {

constexpr int kStockQtyLineGap = 4;
constexpr int kStatusChipPaddingX = 8;
constexpr int kStatusChipPaddingY = 2;
constexpr int kStatusDotSide = 6;
constexpr int kStatusDotGap = 4;
constexpr qreal kStatusChipRadius = 10;

// The order decides the colour: an item that passes both the out and the low test is red.
// Unlimited stock is settled first, so its quantity is never judged.
QColor quantityColour(const Item& item, bool isDark) {
  if (item.unlimitedStock) return stockStatusColor(item, isDark);
  if (isOutOfStock(item)) return kStockRed;
  if (isLowStock(item)) return kStockOrange;
  return kStockGreen;
}

// Keeps the caller's family but replaces size and weight, so the display is equally large whatever
// font size the view uses.
QFont stockQtyFontAt(const QFont& font, int pixels) {
  QFont sized = font;
  sized.setPixelSize(pixels);
  sized.setWeight(QFont::Bold);
  return sized;
}

QFont stockQuantityFont(const QFont& font) { return stockQtyFontAt(font, 18); }
QFont stockStatusFont(const QFont& font) { return stockQtyFontAt(font, 11); }

struct StockQtyLines {
  QString quantity;
  QString status;
  QSize quantitySize;
  QSize statusSize;
  QSize chipSize;
};

StockQtyLines stockQtyLines(const Item& item, const QFont& font) {
  StockQtyLines lines{formatAvailableStock(item), stockStatusLabel(item), {}, {}, {}};
  lines.quantitySize = labelSize(QFontMetrics(stockQuantityFont(font)), lines.quantity);
  lines.statusSize = labelSize(QFontMetrics(stockStatusFont(font)), lines.status);
  // Left to right: padding, dot, gap, text, padding. A label 50 wide gives 8 + 6 + 4 + 50 + 8 =
  // 76. The height is that of the taller of dot and text plus padding, so a text 14 high gives 18.
  lines.chipSize = QSize(kStatusChipPaddingX + kStatusDotSide + kStatusDotGap + lines.statusSize.width() + kStatusChipPaddingX,
                         kStatusChipPaddingY + std::max(kStatusDotSide, lines.statusSize.height()) + kStatusChipPaddingY);
  return lines;
}

}  // namespace

QSize StockQtyDisplay::size(const Item& item, const QFont& font) {
  const StockQtyLines lines = stockQtyLines(item, font);
  return {std::max(lines.quantitySize.width(), lines.chipSize.width()),
          lines.quantitySize.height() + kStockQtyLineGap + lines.chipSize.height()};
}

int StockQtyDisplay::height(const QFont& font) {
  // A single digit stands in for the real text, since only the height is used. With lines of 22
  // and 14 this gives 22 + 4 + 2 + 14 + 2 = 44.
  const int quantity = labelSize(QFontMetrics(stockQuantityFont(font)), QStringLiteral("0")).height();
  const int status = labelSize(QFontMetrics(stockStatusFont(font)), QStringLiteral("0")).height();
  return quantity + kStockQtyLineGap + kStatusChipPaddingY + std::max(kStatusDotSide, status) + kStatusChipPaddingY;
}

void StockQtyDisplay::paint(QPainter* painter, const QRect& area, const Item& item, bool isDark, const QFont& font) {
  const StockQtyLines lines = stockQtyLines(item, font);
  const int natural = lines.quantitySize.height() + kStockQtyLineGap + lines.chipSize.height();
  // Room beyond both lines goes to them both, the chip's fill taking its share.
  const auto [quantityHeight, chipHeight] =
      sharedHeights(area.height() - kStockQtyLineGap, lines.quantitySize.height(), lines.chipSize.height());
  // In an area that is too low the difference is negative and the top moves up, so the overflow is
  // split: 40 pixels for a natural 44 starts 2 above the area.
  const int top = area.height() >= natural ? area.top() : area.top() + (area.height() - natural) / 2;
  // The painter belongs to the caller, who may paint more with it, so its pen, brush, font and
  // hints are put back at the end.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setFont(stockQuantityFont(font));
  painter->setPen(quantityColour(item, isDark));
  // QRect::right() is the last pixel inside, hence the + 1. An area from 0 with width 100 has
  // right() 99, so a text 40 wide starts at 60 and ends flush with the edge.
  const QRect quantity(area.right() + 1 - lines.quantitySize.width(), top, lines.quantitySize.width(), quantityHeight);
  painter->drawText(quantity, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, lines.quantity);

  const QColor status = stockStatusColor(item, isDark);
  QColor fill = status;
  // The fill is a faint tint of the status colour, stronger on dark, so the dot and text in the
  // full colour stand out from it.
  fill.setAlphaF(isDark ? 0.2F : 0.1F);
  const QRect chip(area.right() + 1 - lines.chipSize.width(), quantity.bottom() + 1 + kStockQtyLineGap,
                   lines.chipSize.width(), chipHeight);
  const qreal radius = styledRadius(kStatusChipRadius, chip.height());
  painter->setPen(Qt::NoPen);
  painter->setBrush(fill);
  painter->drawRoundedRect(chip, radius, radius);
  painter->setBrush(status);
  // Centred in the chip's actual height, which may exceed the natural one: in a chip 18 high the
  // dot starts 6 below the top.
  painter->drawEllipse(QRect(chip.left() + kStatusChipPaddingX, chip.top() + (chip.height() - kStatusDotSide) / 2,
                             kStatusDotSide, kStatusDotSide));
  painter->setFont(stockStatusFont(font));
  painter->setPen(status);
  // Starts after the same padding, dot and gap that the chip's width was summed from, so the text
  // ends one padding before the right edge.
  const QRect label(chip.left() + kStatusChipPaddingX + kStatusDotSide + kStatusDotGap, chip.top() + kStatusChipPaddingY,
                    lines.statusSize.width(), chip.height() - 2 * kStatusChipPaddingY);
  painter->drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, lines.status);
  painter->restore();
}

}  // namespace morvado
