// StockScreen: the manager's view of stock — the levels of every tracked
// item, the recent movements of all items and the recipes — with the reorder
// of low stock, the stock list export and the way to the suppliers.
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#include "features/inventory/presentation/stock_purchasing.h"
#endif

#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "features/inventory/data/stock_screen_queries.h"
#include "features/inventory/presentation/stock_filter.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QTabWidget;
class QToolButton;

namespace morvado {

class RecipesTab;
class StockHistoryTab;
class StockLevelsTab;

class StockScreen : public QWidget {
  Q_OBJECT

 public:
  // `filter` is the route's "filter" value; `push` opens a location on top.
  StockScreen(ProviderContainer& container, std::optional<QString> filter, Navigate push, QWidget* parent = nullptr);

  StockLevelsTab* levelsTab() const { return levels_; }
  StockHistoryTab* historyTab() const { return history_; }
  RecipesTab* recipesTab() const { return recipes_; }
  QTabWidget* tabs() const { return tabs_; }
  QToolButton* reorderButton() const { return reorder_; }
  QToolButton* exportButton() const { return export_; }

  void reorder();
  void exportStock();

 private:
  static Task<void> saveStockList(QPointer<StockScreen> self, ProviderContainer* container, std::vector<Item> tracked);

  ProviderContainer& container_;
  Navigate push_;
  StockItems items_ = std::make_shared<const std::vector<Item>>();
  bool exporting_ = false;
  QTabWidget* tabs_;
  StockLevelsTab* levels_;
  StockHistoryTab* history_;
  RecipesTab* recipes_;
  QToolButton* reorder_;
  QToolButton* export_;
};

}  // namespace morvado
