#include "features/inventory/presentation/stock_history_tab.h"

#include "core/widgets/card.h"
#include "features/inventory/data/stock_movement_type.h"
#include "features/inventory/presentation/movement_tile.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace morvado {

StockHistoryTab::StockHistoryTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("stockHistoryTab"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 0);
  kind_ = new QComboBox(this);
  kind_->setObjectName(QStringLiteral("historyKind"));
  kind_->addItem(QStringLiteral("All changes"));
  for (const StockMovementType type : StockMovementType::values()) kind_->addItem(type.label(), type.storageCode());
  column->addWidget(kind_, 0, Qt::AlignLeft);
  body_ = new QVBoxLayout;
  column->addLayout(body_, 1);
  connect(kind_, &QComboBox::currentIndexChanged, this, &StockHistoryTab::watchKind);
  watchKind();
}

void StockHistoryTab::watchKind() {
  const QVariant chosen = kind_->currentData();
  const std::optional<QString> kind = chosen.isValid() ? std::optional(chosen.toString()) : std::nullopt;
  rows_.clear();
  // The new kind's query starts before the old one lets go, which its family member then drops.
  Subscription next = container_.listen(
      recentMovementsProvider(kind),
      [this](const AsyncValue<std::vector<MovementRow>>& value) {
        rows_ = value.valueOr({});
        showRows();
      },
      true);
  movements_ = std::move(next);
  showRows();
}

void StockHistoryTab::showRows() {
  delete list_;
  const QColor muted = palette().color(QPalette::PlaceholderText);
  if (rows_.empty()) {
    auto* empty = new QLabel(QStringLiteral("No stock changes recorded yet."), this);
    empty->setObjectName(QStringLiteral("historyEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color: %1;").arg(muted.name()));
    list_ = empty;
  } else {
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* tiles = new QVBoxLayout(page);
    tiles->setContentsMargins(0, 0, 0, 0);
    for (std::size_t index = 0; index < rows_.size(); ++index) {
      if (index > 0) tiles->addWidget(new Divider(page));
      tiles->addWidget(new MovementTile(rows_[index].movement, rows_[index].item, true, muted, page));
    }
    tiles->addStretch();
    scroll->setWidget(page);
    list_ = scroll;
  }
  body_->addWidget(list_, 1);
}

}  // namespace morvado
