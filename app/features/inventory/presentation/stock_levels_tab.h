// The Stock levels tab: figures over every tracked item, a search, a
// category and a status filter, and one card per item that passes them.
// A card opens the adjustment; its "History" button the item's history.
#pragma once

#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "features/inventory/presentation/stock_filter.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace morvado {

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
  // The items whose cards are shown, in order.
  const std::vector<Item>& shownItems() const { return shown_; }
  // The centred text when no card is shown, the unlimited-stock note; empty when not shown.
  QString emptyText() const;
  QString untrackedText() const;
  QString figure(const QString& name) const;

 private:
  void rebuild();
  void showCategories();
  QWidget* itemCard(const Item& item, QWidget* parent);

  ProviderContainer& container_;
  StockFilter filter_;
  ItemAction adjust_;
  ItemAction history_;
  std::vector<Item> items_;
  std::vector<Category> categories_;
  std::vector<Item> shown_;
  QWidget* notice_;
  QWidget* figures_ = nullptr;
  QVBoxLayout* figuresHost_;
  QLineEdit* search_;
  QComboBox* category_;
  QLabel* empty_;
  QLabel* untracked_;
  QWidget* cards_ = nullptr;
  QVBoxLayout* cardsHost_;
};

}  // namespace morvado
