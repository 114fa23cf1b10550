#include "features/inventory/presentation/stock_history_tab.h"

#include "features/inventory/data/stock_movement_type.h"
#include "features/inventory/presentation/movement_tile.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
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
  body_ = new QStackedWidget(this);
  const QColor muted = palette().color(QPalette::PlaceholderText);
  empty_ = new QLabel(QStringLiteral("No stock changes recorded yet."), body_);
  empty_->setObjectName(QStringLiteral("historyEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setStyleSheet(QStringLiteral("color: %1;").arg(muted.name()));
  list_ = newMovementList(body_);
  list_->setObjectName(QStringLiteral("historyList"));
  model_ = new MovementListModel(list_);
  model_->setMutedText(muted);
  list_->setModel(model_);
  list_->setItemDelegate(new MovementTileDelegate(list_));
  body_->addWidget(empty_);
  body_->addWidget(list_);
  column->addWidget(body_, 1);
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
  std::vector<MovementTileRow> tiles;
  tiles.reserve(rows_.size());
  for (const MovementRow& row : rows_) tiles.push_back({row.movement, row.item});
  model_->show(std::move(tiles), true);
  body_->setCurrentWidget(rows_.empty() ? static_cast<QWidget*>(empty_) : list_);
}

}  // namespace morvado
