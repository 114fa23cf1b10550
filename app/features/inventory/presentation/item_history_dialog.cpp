/*
 * Shows one item's stock movements in a list fed by a provider subscription. The constructor
 * builds the widgets, shows an empty list and then starts listening; every value that arrives
 * replaces the rows through showMovements. showItemHistoryDialog wraps the dialog for callers that
 * want to wait until it closes. The screenshot code at the end opens the dialog on seeded data,
 * adds two movements and waits for them to appear.
 */
#include "features/inventory/presentation/item_history_dialog.h"

#include "core/database/app_database.h"
#include "core/utils/run_task.h"
#include "core/widgets/card.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/inventory/data/stock_ledger.h"
#include "features/inventory/data/stock_screen_queries.h"
#include "core/widgets/modal_dialog.h"
#include "features/inventory/presentation/movement_tile.h"
#include "features/inventory/presentation/stock_shot_catalogue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr QSize kMaximumSize(480, 600);

}  // namespace

// The item is kept as it was at opening, so the title does not follow a later rename, while the
// movements do update. The parameter is moved from, so the body has to read item_.
ItemHistoryDialog::ItemHistoryDialog(ProviderContainer& container, Item item, QWidget* parent)
    : QDialog(parent), item_(std::move(item)) {
  setObjectName(QStringLiteral("itemHistoryDialog"));
  setMaximumSize(kMaximumSize);
  resize(kMaximumSize);
  auto* column = new QVBoxLayout(this);
  auto* header = new QHBoxLayout;
  auto* titles = new QVBoxLayout;
  auto* name = new QLabel(item_.name, this);
  name->setStyleSheet(QStringLiteral("font-weight: 700;"));
  auto* caption = new QLabel(QStringLiteral("Stock history (latest first)"), this);
  setTextStyle(caption, TextStyle::bodySmall);
  titles->addWidget(name);
  titles->addWidget(caption);
  auto* close = new QToolButton(this);
  close->setAutoRaise(true);
  close->setIcon(materialIcon(QStringLiteral("close"), 18, IconStyle::filled, palette().color(QPalette::WindowText)));
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  header->addLayout(titles, 1);
  header->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(header);
  column->addWidget(new Divider(this));
  body_ = new MovementHistoryView(QStringLiteral("No changes recorded yet"), this);
  // settleItemHistoryShot finds the label by this name, so the two strings must stay the same.
  body_->emptyLabel()->setObjectName(QStringLiteral("emptyHistory"));
  body_->list()->setObjectName(QStringLiteral("itemHistoryList"));
  column->addWidget(body_, 1);
  // Gives the view a defined state before the subscription delivers. body_ must exist by now,
  // because the listener also ends in showMovements.
  showMovements({});
  movements_ = container.listen(
      itemMovementsProvider(item_.id),
      [this](const AsyncValue<std::vector<StockMovement>>& value) { showMovements(value.valueOr({})); }, true);
}

void ItemHistoryDialog::showMovements(const std::vector<StockMovement>& movements) {
  std::vector<MovementTileRow> tiles;
  tiles.reserve(movements.size());
  // Tiles keep the order of the list; nothing is sorted here, so newest first has to come from the
  // provider.
  for (const StockMovement& movement : movements) tiles.push_back({movement, item_});
  body_->showRows(std::move(tiles), false);
}

Task<void> showItemHistoryDialog(QWidget* context, ProviderContainer& container, Item item) {
  // The dialog is a child of context and can be destroyed with it during the wait. The QPointer
  // then reads null and the deletion below is skipped.
  QPointer<QDialog> dialog = new ItemHistoryDialog(container, std::move(item), context);
  co_await awaitDialog(dialog);
  if (dialog) dialog->deleteLater();
}

namespace {

// The milk of the stock pictures' catalogue, with a few movements of its own.
Task<void> settleItemHistoryShot(QPointer<ItemHistoryDialog> dialog, ProviderContainer* container) {
  const std::shared_ptr<AppDatabase> db = container->read(appDatabaseProvider);
  const Item milk = co_await db->select(db->items()).where(db->items().code.equals(QStringLiteral("MLK1"))).getSingle();
  co_await StockLedger::adjust(*db, {.itemId = milk.id, .delta = -2, .type = StockMovementType::sale, .refId = 42});
  co_await StockLedger::adjust(*db, {.itemId = milk.id,
                                     .delta = -0.5,
                                     .type = StockMovementType::damage,
                                     .note = QStringLiteral("Spilt while pouring"),
                                     .staffName = QStringLiteral("Asha")});
  // The new movements reach the dialog through its subscription, so the shot waits until the empty
  // label is hidden. A dialog that has gone also ends the wait, and testing it first keeps
  // findChild off a null pointer.
  co_await untilShown(*container, [dialog] {
    return !dialog || dialog->findChild<QWidget*>(QStringLiteral("emptyHistory"))->isHidden();
  });
}

const ShotRegistration kItemHistoryShot{"item-history", [](ProviderContainer& container, const ShotOptions&) {
  // Seeding must finish first, because the lookup below expects the MLK1 row to exist.
  runTaskToCompletion(seedStockShotCatalogue(container));
  const std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
  const Item milk = runTaskToCompletion(db->select(db->items()).where(db->items().code.equals(QStringLiteral("MLK1"))).getSingle());
  auto* dialog = new ItemHistoryDialog(container, milk);
  return ShotSubject{dialog, [dialog = QPointer(dialog), &container] { return settleItemHistoryShot(dialog, &container); }};
}};

}  // namespace

}  // namespace morvado
