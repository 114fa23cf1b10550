// The Recipes tab of the stock screen: every recipe with its ingredients,
// its cost and margin, and how many portions the stock allows.
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/currency.h"
#include "features/inventory/data/recipe.h"
#include "features/inventory/data/stock_screen_queries.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace morvado {

// The caption colour of the tab: muted blue-grey.
QColor recipeCaptionColour(bool isDark);
// "Cost ₹4.00 · margin 80%"; empty unless every ingredient has a cost price.
QString recipeCostLine(const Recipe& recipe, const CurrencyFormatter& money);

class RecipesTab : public QWidget {
  Q_OBJECT

 public:
  // `items`: the active items, which the recipe editor offers as ingredients.
  RecipesTab(ProviderContainer& container, StockItems items, bool isDark, QWidget* parent = nullptr);

  void setItems(StockItems items, bool isDark);
  void addRecipe();
  // The items "Add recipe" offers: those that are no recipe's dish yet.
  std::vector<Item> itemsWithoutRecipe() const;

 private:
  static Task<void> pickDish(QPointer<RecipesTab> self, ProviderContainer* container);
  void rebuild();

  ProviderContainer& container_;
  StockItems items_;
  std::vector<Recipe> recipes_;
  bool isDark_;
  QWidget* content_ = nullptr;
  QVBoxLayout* layout_;
};

}  // namespace morvado
