/*
 * Shows the recipes as a scrolling page of cards and opens the recipe editor for a pressed card or
 * a newly picked dish. The tab keeps the last recipe list it received, the current items and the
 * theme flag; rebuild() throws the old page away and makes a new one from them. It runs when
 * recipesProvider reports, when the currency format changes and when the theme flips. The tab
 * writes nothing itself: changes are made in the editor, and the cards follow when the provider
 * delivers a new list.
 */
#include "features/inventory/presentation/recipes_tab.h"

#include "core/l10n/currency_notifier.h"
#include "core/utils/subscription.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/card.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "features/inventory/data/recipe_costing.h"
#include "features/inventory/data/recipe_repository.h"
#include "features/inventory/presentation/item_picker_dialog.h"
#include "features/inventory/presentation/recipe_editor_dialog.h"
#include "core/widgets/stock_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QVBoxLayout>

#include <cmath>
#include <unordered_set>

namespace morvado {

namespace {

// A card that opens its recipe when pressed.
class RecipeCard : public Card {
 public:
  RecipeCard(std::function<void()> onPressed, QWidget* parent) : Card(parent), onPressed_(std::move(onPressed)) {
    setObjectName(QStringLiteral("recipeCard"));
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) onPressed_();
  }

 private:
  std::function<void()> onPressed_;
};

// Red for none, orange for 1 to 9, green from 10 up: 9 is orange, 10 is green.
QColor canMakeColour(std::int64_t count) {
  if (count == 0) return kStockRed;
  return count < 10 ? kStockOrange : kStockGreen;
}

// Returns a widget even when there is no count, so the caller can add it to the row without a
// check; it is then just empty. The tooltip names the limiting ingredient if there is one.
QWidget* canMakeFigure(const Recipe& recipe, const QColor& caption, QWidget* parent) {
  auto* figure = new QWidget(parent);
  figure->setObjectName(QStringLiteral("canMake"));
  const std::optional<std::int64_t> count = recipe.canMake();
  if (!count) return figure;
  const std::optional<RecipeLine> limiting = recipe.limitingLine();
  figure->setToolTip(limiting ? QStringLiteral("Limited by ") + limiting->ingredient.name : QString());
  auto* column = new QVBoxLayout(figure);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* number = new QLabel(QString::number(*count), figure);
  number->setObjectName(QStringLiteral("canMakeCount"));
  number->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; ") + textColourStyle(canMakeColour(*count)));
  auto* label = new QLabel(QStringLiteral("can make"), figure);
  label->setStyleSheet(QStringLiteral("font-size: 11px; ") + textColourStyle(caption));
  column->addWidget(number, 0, Qt::AlignRight);
  column->addWidget(label, 0, Qt::AlignRight);
  return figure;
}

QString ingredientsLine(const Recipe& recipe) {
  QStringList lines;
  for (const RecipeLine& line : recipe.lines) {
    lines << line.ingredient.name + QLatin1Char(' ') + line.unit().formatQtyWithUnit(line.quantity);
  }
  return lines.join(QStringLiteral(", "));
}

}  // namespace

QColor recipeCaptionColour(bool isDark) { return isDark ? QColor(0x94, 0xA3, 0xB8) : QColor(0x55, 0x5A, 0x91); }

// Gives an empty string when the cost is not known, and rebuild() then adds no cost label. The
// margin is left out when marginPercent() has no value, and is otherwise rounded to a whole
// percent.
QString recipeCostLine(const Recipe& recipe, const CurrencyFormatter& money) {
  const std::optional<double> cost = recipeCost(recipe);
  if (!cost) return {};
  QString line = QStringLiteral("Cost ") + money.format(*cost);
  if (const std::optional<double> margin = marginPercent(recipe.item.price, *cost)) {
    line += QStringLiteral(" · margin ") + QString::number(std::lround(*margin)) + QLatin1Char('%');
  }
  return line;
}

RecipesTab::RecipesTab(ProviderContainer& container, StockItems items, bool isDark, QWidget* parent)
    : QWidget(parent), container_(container), items_(std::move(items)), isDark_(isDark) {
  setObjectName(QStringLiteral("recipesTab"));
  // The layout has to exist before the listeners are added, since their callbacks run rebuild(),
  // which puts the page into it.
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  // Until the first list arrives it shows none; later reloads and failures keep the last.
  keepUntilDestroyed(this, container_.listen(
                               recipesProvider,
                               [this](const AsyncValue<std::vector<Recipe>>& value) {
                                 // value() gives null when there is no list to show; recipes_ then
                                 // keeps what it had, and the page is still rebuilt.
                                 if (const std::vector<Recipe>* recipes = value.value()) recipes_ = *recipes;
                                 rebuild();
                               },
                               true));
  // Costs are turned into text when a card is made, so a new currency format needs new cards.
  keepUntilDestroyed(this,
                     container_.listen(currencyFormatterProvider, [this](const CurrencyFormatter&) { rebuild(); }));
}

// The cards show the recipes alone: new items change only what the editor offers.
void RecipesTab::setItems(StockItems items, bool isDark) {
  // Stored before the early return, so new items are kept even when the theme is unchanged.
  items_ = std::move(items);
  if (isDark == isDark_) return;
  isDark_ = isDark;
  rebuild();
}

// Leaves out the dishes in the last list received. With items 1, 2 and 3 and a recipe for 2, it
// gives 1 and 3. Before the first list arrives it gives every item; picking one that has a recipe
// does no harm, as the editor reads the stored recipe itself.
std::vector<Item> RecipesTab::itemsWithoutRecipe() const {
  std::unordered_set<std::int64_t> dishes;
  for (const Recipe& recipe : recipes_) dishes.insert(recipe.item.id);
  std::vector<Item> without;
  for (const Item& item : *items_) {
    if (!dishes.contains(item.id)) without.push_back(item);
  }
  return without;
}

void RecipesTab::addRecipe() { spawn(pickDish(this, &container_)); }

// Static, with the tab held by QPointer, because it may be destroyed while the picker is open.
// items_ is read after the wait, so the editor gets the items set last, not those from when the
// picker opened.
Task<void> RecipesTab::pickDish(QPointer<RecipesTab> self, ProviderContainer* container) {
  const std::optional<Item> dish =
      co_await pickItem(self.data(), self->itemsWithoutRecipe(), QStringLiteral("Recipe for which item?"));
  if (!self || !dish) co_return;
  co_await showRecipeEditor(self.data(), container, *dish, *self->items_);
}

// Builds the whole page afresh instead of updating cards in place, so pointers to its widgets do
// not outlive a call.
void RecipesTab::rebuild() {
  // Read before the delete below, which takes the scroll bar with it. The cast holds because
  // content_ is set to the QScrollArea made at the end of this method.
  const int scrolled = content_ ? static_cast<QScrollArea*>(content_)->verticalScrollBar()->value() : 0;
  delete content_;
  const QColor caption = recipeCaptionColour(isDark_);
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);

  auto* intro = new Card(page);
  auto* introRow = new QHBoxLayout(intro);
  introRow->setContentsMargins(14, 12, 14, 12);
  auto* book = new MaterialIcon(QStringLiteral("menu_book"), 24, IconStyle::outlined, intro);
  book->setColor(AppTheme::primaryFor(isDark_));
  auto* introText = new QLabel(
      QStringLiteral("A recipe lists the ingredients one portion uses. Each sale takes them out of stock; voids and "
                     "returns put them back. Made-to-order dishes usually have unlimited stock."),
      intro);
  introText->setWordWrap(true);
  introText->setStyleSheet(textColourStyle(caption));
  auto* add = new QPushButton(QStringLiteral("Add recipe"), intro);
  add->setObjectName(QStringLiteral("addRecipe"));
  add->setIcon(materialIcon(QStringLiteral("add"), 18, IconStyle::filled, Qt::white));
  setButtonKind(add, ButtonKind::filled);
  connect(add, &QPushButton::clicked, this, &RecipesTab::addRecipe);
  introRow->addWidget(book, 0, Qt::AlignTop);
  introRow->addWidget(introText, 1);
  introRow->addWidget(add);
  column->addWidget(intro);

  if (recipes_.empty()) {
    auto* none = new QLabel(QStringLiteral("No recipes yet. Add ingredients (milk, sugar, flour…) as items with "
                                           "tracked stock, then add a recipe for each dish."),
                            page);
    none->setObjectName(QStringLiteral("noRecipes"));
    none->setWordWrap(true);
    none->setAlignment(Qt::AlignCenter);
    none->setStyleSheet(textColourStyle(caption));
    column->addWidget(none);
  }
  for (const Recipe& recipe : recipes_) {
    // The card has its own copy of the dish, since recipes_ is replaced by each new list. The
    // items are read at the moment of the press, so the editor offers the current ones.
    auto* card =
        new RecipeCard([this, dish = recipe.item] { spawn(showRecipeEditor(this, &container_, dish, *items_)); }, page);
    // All cards share one object name; this property tells them apart. The type is spelled out
    // because std::int64_t and qint64 are different types on some platforms.
    card->setProperty("dishId", QVariant::fromValue<qint64>(recipe.item.id));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 14, 10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(recipe.item.name, card);
    name->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto* lines = new QLabel(ingredientsLine(recipe), card);
    lines->setObjectName(QStringLiteral("recipeLines"));
    lines->setWordWrap(true);
    lines->setStyleSheet(textColourStyle(caption));
    texts->addWidget(name);
    texts->addWidget(lines);
    if (const QString cost = recipeCostLine(recipe, money); !cost.isEmpty()) {
      auto* costLine = new QLabel(cost, card);
      costLine->setObjectName(QStringLiteral("recipeCostLine"));
      costLine->setStyleSheet(textColourStyle(caption));
      texts->addWidget(costLine);
    }
    row->addLayout(texts, 1);
    row->addWidget(canMakeFigure(recipe, caption, card));
    column->addWidget(card);
  }
  column->addStretch();
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The page was made without a parent; the scroll area takes ownership here, so deleting content_
  // next time frees the page and its cards as well.
  scroll->setWidget(page);
  content_ = scroll;
  layout_->addWidget(scroll);
  scroll->verticalScrollBar()->setValue(scrolled);
}

}  // namespace morvado
