/*
 * Puts the stock levels, history and recipes tabs under a title bar with reorder, export and
 * supplier buttons. The screen listens to the stock items itself and keeps the latest in items_,
 * which feeds the recipes tab and both bar actions; the levels tab has its own subscription.
 * Dialogs, reorder and export run as spawned tasks, so the click handlers return at once.
 * exporting_ is shared between exportStock, which sets it, and saveStockList, which clears it when
 * the save ends.
 */
#include "features/inventory/presentation/stock_screen.h"

#include "core/logging/error_text.h"
#include "core/utils/subscription.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/export_file_saver.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_mode_notifier.h"
#include "features/inventory/data/stock_csv.h"
#include "features/inventory/data/stock_screen_queries.h"
#include "features/inventory/presentation/item_history_dialog.h"
#include "features/inventory/presentation/recipes_tab.h"
#include "features/inventory/presentation/stock_adjust_dialog.h"
#include "core/widgets/stock_colors.h"
#include "features/inventory/presentation/stock_history_tab.h"
#include "features/inventory/presentation/stock_levels_tab.h"
#include "features/inventory/presentation/stock_shot_catalogue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace morvado {

namespace {

Task<void> settleStockShot(QPointer<StockScreen> screen, ProviderContainer* container) {
  co_await seedStockShotCatalogue(*container);
  // Seeded items reach the list through the provider some time later, so this waits for the first
  // card. A destroyed screen also ends the wait, which could otherwise never be met.
  co_await untilShown(*container, [screen] { return !screen || screen->levelsTab()->shownCount() > 0; });
}

// Being a constant at namespace scope, it is constructed with the program's static data and needs
// no call from elsewhere. Its screen gets a navigation callback that does nothing.
const ShotRegistration kStockShot{"stock", [](ProviderContainer& container, const ShotOptions&) {
                                    auto* screen = new StockScreen(container, std::nullopt, [](const QString&) {});
                                    return ShotSubject{screen, [screen = QPointer(screen), &container] {
                                                         return settleStockShot(screen, &container);
                                                       }};
                                  }};

QToolButton* titleButton(const QString& icon, const QString& tooltip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setToolTip(tooltip);
  button->setIcon(materialIcon(icon, 22, IconStyle::outlined, parent->palette().color(QPalette::WindowText)));
  button->setIconSize(QSize(22, 22));
  return button;
}

}  // namespace

StockScreen::StockScreen(ProviderContainer& container, std::optional<QString> filter, Navigate push, QWidget* parent)
    : QWidget(parent), container_(container), push_(std::move(push)) {
  setObjectName(QStringLiteral("stockScreen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new QWidget(this);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(16, 10, 8, 10);
  auto* title = new QLabel(QStringLiteral("Stock"), bar);
  title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
  reorder_ = titleButton(QStringLiteral("shopping_cart"), QStringLiteral("Reorder low stock"), bar);
  export_ = titleButton(QStringLiteral("download"), QStringLiteral("Export stock (CSV)"), bar);
  auto* suppliers = titleButton(QStringLiteral("local_shipping"), QStringLiteral("Suppliers"), bar);
  barRow->addWidget(title, 1);
  barRow->addWidget(reorder_);
  barRow->addWidget(export_);
  barRow->addWidget(suppliers);
  column->addWidget(bar);
  connect(reorder_, &QToolButton::clicked, this, &StockScreen::reorder);
  connect(export_, &QToolButton::clicked, this, &StockScreen::exportStock);
  // The location is read at the click, not when the screen is built.
  connect(suppliers, &QToolButton::clicked, this, [this] { push_(container_.read(stockPurchasingProvider).suppliersLocation); });

  tabs_ = new QTabWidget(this);
  // The filter text is turned into a status once, here; later changes go through the tab. Both
  // actions open their dialog over the whole screen rather than the tab.
  levels_ = new StockLevelsTab(
      container_, stockFilterFromQuery(filter),
      [this](const Item& item) { spawn(showStockAdjustDialog(this, container_, item)); },
      [this](const Item& item) { spawn(showItemHistoryDialog(this, container_, item)); }, tabs_);
  history_ = new StockHistoryTab(container_, tabs_);
  recipes_ = new RecipesTab(container_, items_, container_.read(themeModeProvider), tabs_);
  tabs_->addTab(levels_, QStringLiteral("Stock levels"));
  tabs_->addTab(history_, QStringLiteral("History"));
  tabs_->addTab(recipes_, QStringLiteral("Recipes"));
  column->addWidget(tabs_, 1);

  keepUntilDestroyed(this, container_.listen(
                               stockItemsProvider,
                               [this](const AsyncValue<StockItems>& value) {
                                 // A state without a value keeps the previous items, so the export
                                 // and the recipes go on working from the last list.
                                 if (const StockItems* items = value.value()) items_ = *items;
                                 // With unlimited stock only, the file would have no rows, so the
                                 // button is off. exportStock checks again for itself.
                                 export_->setEnabled(std::any_of(items_->begin(), items_->end(),
                                                                 [](const Item& item) { return !item.unlimitedStock; }));
                                 recipes_->setItems(items_, container_.read(themeModeProvider));
                               },
                               true));
  // The recipes tab takes items and theme in one call, so a theme change sends the current items
  // again.
  keepUntilDestroyed(this,
                     container_.listen(themeModeProvider, [this](bool dark) { recipes_->setItems(items_, dark); }));
}

void StockScreen::reorder() {
  // trackedItems makes a copy, so the reorder works on the stock as it was at the click even if
  // items_ is replaced meanwhile.
  spawn(container_.read(stockPurchasingProvider).reorder(this, &container_, trackedItems(*items_), push_));
}

void StockScreen::exportStock() {
  std::vector<Item> tracked = trackedItems(*items_);
  // A second click while a save is running is dropped, so two save dialogs cannot be open at once.
  if (tracked.empty() || exporting_) return;
  // Set before the task is spawned, as the task may finish and clear it before spawn returns.
  exporting_ = true;
  spawn(saveStockList(this, &container_, std::move(tracked)));
}

// The category names are read when the export runs: the screen's own list may
// not have arrived yet, and a file without them would look complete.
Task<void> StockScreen::saveStockList(QPointer<StockScreen> self, ProviderContainer* container,
                                      std::vector<Item> tracked) {
  const QString fileName = stockCsvFileName(container->read(clockProvider)->now().date());
  try {
    // Held as a shared pointer across the wait below, so the database outlives the query even if
    // the provider lets it go.
    const std::shared_ptr<AppDatabase> db = container->read(appDatabaseProvider);
    std::map<std::int64_t, QString> names;
    for (const Category& category : co_await categoriesByName(*db)) names[category.id] = category.name;
    // The screen may have been closed during the query, in which case self.data() is null here.
    co_await container->read(exportFileSaverProvider)
        ->saveText(stockCsv(tracked, names), self.data(), QStringLiteral("Save stock list"), fileName);
  } catch (...) {
    // Catching everything keeps a failed query or save from leaving the task early, so the flag
    // below is still cleared. The message needs no screen to be shown.
    showAppSnackBar(QStringLiteral("Export failed: ") + errorText(std::current_exception()), kStockRed);
  }
  // Reached after success and failure alike; without it one failed export would block all later
  // ones. If the screen has gone, its flag went with it.
  if (self) self->exporting_ = false;
}

}  // namespace morvado
