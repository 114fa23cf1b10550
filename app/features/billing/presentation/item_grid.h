// ItemGrid: the register's touch catalogue. Category tabs narrow the items; a
// search asks the database, so it finds an item among the whole catalogue,
// not only among the cards a tab shows. A tap on a card hands the item to the
// add flow.
#pragma once

#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace morvado {

class ItemCardDelegate;
class ItemGridModel;

// Cards at most this wide, with this width to height, below and from 840 window pixels.
struct CardShape {
  int maxWidth;
  double aspect;
};
CardShape cardShapeForWindowWidth(int windowWidth);

class ItemGrid : public QWidget {
 public:
  explicit ItemGrid(ProviderContainer& container, QWidget* parent = nullptr);
  ~ItemGrid() override;

  QLineEdit* searchField() const { return search_; }
  QTabBar* categoryTabs() const { return tabs_; }
  QListView* cards() const { return view_; }
  // The items the cards show, in order.
  const std::vector<Item>& shownItems() const;
  // The message shown instead of cards ("No items found", "Error: ..."); empty while cards show.
  QString messageText() const;
  // The search text whose matches the cards show; empty when they show a whole tab.
  const QString& shownSearch() const { return shownSearch_; }
  // The note under the tabs when more items match than the cards show; empty otherwise.
  QString moreMatchesText() const;
  // The width of one card as laid out now.
  int cardWidth() const { return cardWidth_; }
  void selectCategory(std::optional<std::int64_t> categoryId);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void watchItems();
  void showCategories();
  void showItems();
  void showMatches(const QString& text);
  void showCards(std::vector<Item> items);
  void layOutCards();
  void addItem(const QModelIndex& index);

  ProviderContainer& container_;
  QLineEdit* search_;
  QToolButton* clear_;
  QWidget* categoryBand_;
  QTabBar* tabs_;
  QStackedWidget* area_;
  QLabel* message_;
  QLabel* more_;
  QWidget* empty_;
  QListView* view_;
  ItemGridModel* model_;
  ItemCardDelegate* delegate_;
  std::optional<std::int64_t> selected_;
  std::vector<Category> categories_;
  Subscription items_;
  Subscription matches_;
  // From the first search on, the catalogue's search index is kept, so the next search needs no read of every item.
  Subscription searchIndex_;
  std::optional<QString> searching_;
  QString shownSearch_;
  int cardWidth_ = 0;
};

}  // namespace morvado
