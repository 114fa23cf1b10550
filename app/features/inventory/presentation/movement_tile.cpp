#include "features/inventory/presentation/movement_tile.h"

#include "core/widgets/material_icon.h"
#include "domain/sell_unit.h"
#include "features/inventory/data/stock_movement_type.h"
#include "features/inventory/presentation/stock_colors.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QStringList>
#include <QVBoxLayout>

#include <cmath>

namespace morvado {

namespace {

const QString kSeparator = QStringLiteral(" · ");

SellUnit unitOf(const std::optional<Item>& item) {
  return item ? sellUnitFromStorage(item->sellUnit) : kDefaultSellUnit;
}

QString subtitleOf(const StockMovement& movement) {
  QStringList parts{
      QLocale(QLocale::English).toString(movement.createdAt.toLocalTime(), QStringLiteral("dd MMM, hh:mm AP"))};
  if (const QString reference = movementReferenceText(movement); !reference.isEmpty()) parts << reference;
  if (movement.note && !movement.note->isEmpty()) parts << *movement.note;
  if (movement.staffName && !movement.staffName->isEmpty()) parts << QStringLiteral("by ") + *movement.staffName;
  return parts.join(kSeparator);
}

QLabel* label(const QString& text, const QString& name, const QString& style, QWidget* parent) {
  auto* shown = new QLabel(text, parent);
  shown->setObjectName(name);
  shown->setStyleSheet(style);
  return shown;
}

}  // namespace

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

QString movementChangeText(const StockMovement& movement, const std::optional<Item>& item) {
  const bool in = movement.change >= 0;
  // -0 counts as 0: its magnitude is written, never its sign.
  return (in ? QStringLiteral("+") : QStringLiteral("\u2212")) + unitOf(item).formatQty(std::fabs(movement.change));
}

MovementTile::MovementTile(const StockMovement& movement, const std::optional<Item>& item, bool showItemName,
                           const QColor& mutedText, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("movementTile"));
  const bool in = movement.change >= 0;
  const QColor colour = in ? kStockGreen : kStockRed;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 6, 12, 6);
  auto* arrow = new MaterialIcon(in ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"), 20,
                                 IconStyle::filled, this);
  arrow->setObjectName(in ? QStringLiteral("arrowIn") : QStringLiteral("arrowOut"));
  arrow->setColor(colour);
  row->addWidget(arrow);

  const QString kind = StockMovementType::fromStorage(movement.type).label();
  const QString title = showItemName ? (item ? item->name : QStringLiteral("Deleted item")) + kSeparator + kind : kind;
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(label(title, QStringLiteral("movementTitle"), QStringLiteral("font-weight: 600;"), this));
  auto* subtitle = label(subtitleOf(movement), QStringLiteral("movementSubtitle"),
                         QStringLiteral("font-size: 12px; ") + textColourStyle(mutedText), this);
  subtitle->setWordWrap(true);
  texts->addWidget(subtitle);
  row->addLayout(texts, 1);

  auto* amounts = new QVBoxLayout;
  amounts->setSpacing(2);
  amounts->addWidget(label(movementChangeText(movement, item), QStringLiteral("movementChange"),
                           QStringLiteral("font-weight: 700; ") + textColourStyle(colour), this),
                     0, Qt::AlignRight);
  amounts->addWidget(
      label(QStringLiteral("→ ") + unitOf(item).formatQty(movement.balanceAfter), QStringLiteral("movementBalance"),
            QStringLiteral("font-size: 11px; ") + textColourStyle(mutedText), this),
      0, Qt::AlignRight);
  row->addLayout(amounts);
}

}  // namespace morvado
