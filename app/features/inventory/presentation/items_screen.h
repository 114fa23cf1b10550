// The products screen of the shell ("/items"): the catalogue as a table with a
// product search and a category filter, the toolbar (reorder, stock, bulk
// labels, import, export, add) and the row actions (label, edit, delete).
// At 900 px and more the category sidebar stands beside the table, below it
// the chip bar above it. The table is one view over ItemsTableModel, painted
// by ItemsTableDelegate; a search is matched in memory over the screen's
// search index (items_screen_queries.h).
#pragma once

#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace morvado {

class CategoryChipBar;
class CategorySidebar;
class ItemReorderView;
class ItemsTableDelegate;
class ItemsTableModel;
enum class ItemRowAction;

class ItemsScreen : public QWidget {
 public:
  // `push` opens a location on top of the shell (the stock screen).
  ItemsScreen(ProviderContainer& container, std::function<void(const QString&)> push, QWidget* parent = nullptr);

  QLineEdit* searchField() const { return search_; }
  CategorySidebar* sidebar() const { return sidebar_; }
  CategoryChipBar* chipBar() const { return chips_; }
  ItemReorderView* reorderView() const { return reorder_; }
  QPushButton* reorderButton() const { return reorderButton_; }
  QTableView* table() const { return table_; }
  ItemsTableModel* tableModel() const { return model_; }
  QLabel* subtitle() const { return subtitle_; }
  bool isReordering() const { return reorderMode_; }
  std::optional<std::int64_t> selectedCategory() const { return selectedCategoryId_; }
  // The products the table shows now, in its order.
  const std::vector<Item>& shownItems() const;

  void chooseCategory(std::optional<std::int64_t> id);
  void startReorder();
  void saveReorder();
  void cancelReorder();
  void deleteItem(const Item& item);
  void editItem(const std::optional<Item>& item);
  void printLabel(const Item& item);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  static Task<void> runStartReorder(QPointer<ItemsScreen> self, ProviderContainer* container,
                                    std::optional<std::int64_t> categoryId);
  static Task<void> runSaveReorder(QPointer<ItemsScreen> self, ProviderContainer* container,
                                   std::vector<std::int64_t> ids, bool allProducts);
  static Task<void> runDelete(QPointer<ItemsScreen> self, ProviderContainer* container, Item item);
  static Task<void> runImport(QPointer<ItemsScreen> self, ProviderContainer* container);

  void search(const QString& text);
  // The rows to show before the category narrows them; none while they load.
  const std::vector<Item>* sourceRows();
  void refreshTable();
  void showRows(std::vector<Item> rows);
  void refreshCategories();
  void refreshSubtitle();
  void fitToolbar(int barWidth);
  int columnNeeds(int column);
  void layoutForWidth();
  void runAction(ItemRowAction action, const Item& item);

  ProviderContainer& container_;
  std::function<void(const QString&)> push_;
  QString productQuery_;
  QString categoryQuery_;
  std::optional<std::int64_t> selectedCategoryId_;
  bool reorderMode_ = false;
  bool reorderSaving_ = false;
  AsyncValue<std::vector<Category>> categories_ = AsyncValue<std::vector<Category>>::loading();
  std::optional<std::int64_t> total_;
  // The widest chip each chip column holds, for the model's revision they were measured at.
  struct ChipWidths {
    int revision = -1;
    int sku = 0;
    int category = 0;
  };
  ChipWidths chipWidths_;
  Subscription itemsWatch_;
  Subscription searchIndex_;
  Subscription matchesWatch_;
  Subscription categoriesWatch_;
  Subscription countWatch_;
  Subscription themeWatch_;
  Subscription profileWatch_;

  CategorySidebar* sidebar_;
  CategoryChipBar* chips_;
  QWidget* topBar_;
  QLabel* title_;
  QLabel* subtitle_;
  QLineEdit* search_;
  std::vector<std::pair<QPushButton*, QString>> toolbar_;  // with their full labels
  QPushButton* reorderButton_;
  QStackedWidget* body_;
  QLabel* message_;
  QTableView* table_;
  ItemsTableModel* model_;
  ItemsTableDelegate* delegate_;
  ItemReorderView* reorder_;
};

}  // namespace morvado
