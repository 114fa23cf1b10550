#include "features/inventory/presentation/stock_qty_display.h"

#include "features/inventory/data/stock_status.h"
#include "features/inventory/presentation/stock_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace morvado {

namespace {

QColor quantityColour(const Item& item, bool isDark) {
  if (item.unlimitedStock) return stockStatusColor(item, isDark);
  if (isOutOfStock(item)) return kStockRed;
  if (isLowStock(item)) return kStockOrange;
  return kStockGreen;
}

QString rgba(const QColor& colour, double alpha) {
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(alpha);
}

}  // namespace

StockQtyDisplay::StockQtyDisplay(const Item& item, bool isDark, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* quantity = new QLabel(formatAvailableStock(item), this);
  quantity->setObjectName(QStringLiteral("stockQuantity"));
  quantity->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; ") +
                          textColourStyle(quantityColour(item, isDark)));
  column->addWidget(quantity, 0, Qt::AlignRight);

  const QColor status = stockStatusColor(item, isDark);
  auto* chip = new QFrame(this);
  chip->setObjectName(QStringLiteral("stockChip"));
  chip->setStyleSheet(
      QStringLiteral("#stockChip { background: %1; border-radius: 10px; }").arg(rgba(status, isDark ? 0.2 : 0.1)));
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(8, 2, 8, 2);
  row->setSpacing(4);
  auto* dot = new QFrame(chip);
  dot->setFixedSize(6, 6);
  dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(status.name()));
  auto* label = new QLabel(stockStatusLabel(item), chip);
  label->setObjectName(QStringLiteral("stockStatus"));
  label->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 700; ") + textColourStyle(status));
  row->addWidget(dot);
  row->addWidget(label);
  column->addWidget(chip, 0, Qt::AlignRight);
}

}  // namespace morvado
