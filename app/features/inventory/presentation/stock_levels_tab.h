// The Stock levels tab: figures over every tracked item, a search, a
// category and a status filter, and one card per item that passes them, all
// in one scrolling page. The cards are one list view over StockCardModel
// (painted by StockCardDelegate), as tall as its cards, so the page scrolls
// the header and the cards alike. A card opens the adjustment; its "History"
// button the item's history.
#pragma once

#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "features/inventory/data/stock_screen_queries.h"
#include "features/inventory/presentation/stock_filter.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace morvado {

class StockCardModel;

class StockLevelsTab : public QWidget {
  Q_OBJECT

 public:
  using ItemAction = std::function<void(const Item&)>;

  StockLevelsTab(ProviderContainer& container, StockFilter filter, ItemAction adjust, ItemAction history,
                 QWidget* parent = nullptr);

  void setFilter(StockFilter filter);
  StockFilter filter() const { return filter_; }
  QLineEdit* searchField() const { return search_; }
  QComboBox* categoryBox() const { return category_; }
  QPushButton* chip(StockFilter filter) const;
  QListView* cards() const { return cards_; }
  // The items whose cards are shown, in order.
  std::vector<Item> shownItems() const;
  int shownCount() const;
  // The centred text when no card is shown, the unlimited-stock note; empty when not shown.
  QString emptyText() const;
  QString untrackedText() const;
  QString figure(const QString& name) const;

 private:
  void showFigures();
  void showCards();
  void showCategories();

  ProviderContainer& container_;
  StockFilter filter_;
  StockItems items_ = std::make_shared<const std::vector<Item>>();
  std::vector<std::uint32_t> tracked_;  // the places in items_ of the tracked ones
  std::vector<Category> categories_;
  QWidget* notice_;
  std::map<QString, QLabel*> figures_;  // each figure's value, by its caption
  QLineEdit* search_;
  QComboBox* category_;
  QLabel* empty_;
  QLabel* untracked_;
  QListView* cards_;
  StockCardModel* model_;
};

}  // namespace morvado
