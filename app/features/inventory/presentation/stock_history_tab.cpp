/*
 * Shows recorded stock movements and lets the user narrow them to one kind. A change in the combo
 * box runs watchKind, which swaps the provider subscription; each value that arrives replaces
 * rows_, and showRows turns rows_ into tiles for the shared history view. Only one subscription is
 * held at a time, so rows_ belongs to the kind now chosen.
 */
#include "features/inventory/presentation/stock_history_tab.h"

#include "features/inventory/data/stock_movement_type.h"
#include "features/inventory/presentation/movement_tile.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace morvado {

StockHistoryTab::StockHistoryTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("stockHistoryTab"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 0);
  kind_ = new QComboBox(this);
  kind_->setObjectName(QStringLiteral("historyKind"));
  // This entry carries no data, so currentData() is invalid for it and watchKind asks for
  // movements without a kind.
  kind_->addItem(QStringLiteral("All changes"));
  for (const StockMovementType type : StockMovementType::values()) kind_->addItem(type.label(), type.storageCode());
  column->addWidget(kind_, 0, Qt::AlignLeft);
  body_ = new MovementHistoryView(QStringLiteral("No stock changes recorded yet."), this);
  body_->emptyLabel()->setObjectName(QStringLiteral("historyEmpty"));
  body_->list()->setObjectName(QStringLiteral("historyList"));
  column->addWidget(body_, 1);
  // Connected after the box is filled: the first addItem moves the index from -1 to 0 and would
  // have run watchKind before body_ existed. The first query is therefore started by the direct
  // call below.
  connect(kind_, &QComboBox::currentIndexChanged, this, &StockHistoryTab::watchKind);
  watchKind();
}

void StockHistoryTab::watchKind() {
  const QVariant chosen = kind_->currentData();
  const std::optional<QString> kind = chosen.isValid() ? std::optional(chosen.toString()) : std::nullopt;
  // Rows of the former kind must not stay listed under the new one while its query runs.
  rows_.clear();
  // The new kind's query starts before the old one lets go, which its family member then drops.
  Subscription next = container_.listen(
      recentMovementsProvider(kind),
      [this](const AsyncValue<std::vector<MovementRow>>& value) {
        // A state without a value, such as loading or an error, leaves the list empty.
        rows_ = value.valueOr({});
        showRows();
      },
      true);
  movements_ = std::move(next);
  showRows();
}

QListView* StockHistoryTab::list() const { return body_->list(); }

QLabel* StockHistoryTab::emptyLabel() const { return body_->emptyLabel(); }

void StockHistoryTab::showRows() {
  std::vector<MovementTileRow> tiles;
  tiles.reserve(rows_.size());
  for (const MovementRow& row : rows_) tiles.push_back({row.movement, row.item});
  body_->showRows(std::move(tiles), true);
}

}  // namespace morvado
