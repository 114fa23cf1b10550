/*
 * Builds the dialog that edits one dish's recipe, plus the scene that draws it for a shot. The
 * constructor lays out the widgets and starts load(); until showRecipe() has filled the rows from
 * the stored recipe, the body stays hidden and saving is off. From then on rows_ is the draft:
 * adding, removing or typing changes it and ends in refresh(), which works out cost and margin
 * afresh. save() checks the rows and passes their quantities to write(), which deleteRecipe() uses
 * too. The coroutines hold the dialog by QPointer, since it may be gone when a wait ends.
 */
#include "features/inventory/presentation/recipe_editor_dialog.h"

#include "core/l10n/currency_notifier.h"
#include "core/logging/app_log.h"
#include "core/utils/subscription.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "domain/sell_unit.h"
#include "features/inventory/data/recipe_costing.h"
#include "features/inventory/data/stock_adjustment.h"
#include "features/inventory/presentation/item_picker_dialog.h"
#include "core/widgets/modal_dialog.h"
#include "core/widgets/stock_colors.h"
#include "features/inventory/presentation/stock_shot_catalogue.h"
#include "features/inventory/data/stock_screen_queries.h"
#include "core/widgets/shot_registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace morvado {

namespace {

constexpr int kRecipeDialogWidth = 520;
constexpr int kLoadingHeight = 120;
constexpr int kRecipeQuantityWidth = 130;

QString shortLabelOf(const Item& item) { return QString::fromUtf8(sellUnitFromStorage(item.sellUnit).shortLabel); }

// The editor is drawn inside a frame of its own: a dialog would be a window apart.
Task<void> settleRecipeEditorShot(QPointer<QWidget> host, ProviderContainer* container) {
  const std::int64_t dishId = co_await seedStockShotCatalogue(*container);
  const std::shared_ptr<AppDatabase> db = container->read(appDatabaseProvider);
  std::vector<Item> items = co_await activeItemsByName(*db);
  // The host may have been destroyed during the waits above; the new editor would then have no
  // layout to go into.
  if (!host) co_return;
  const auto dish = std::find_if(items.begin(), items.end(), [dishId](const Item& item) { return item.id == dishId; });
  auto* editor = new RecipeEditorDialog(*container, *dish, items, host);
  editor->setWindowFlags(Qt::Widget);
  // The cast relies on kRecipeEditorShot giving the host a QVBoxLayout; another kind of layout
  // there would break it.
  auto* column = static_cast<QVBoxLayout*>(host->layout());
  column->addWidget(editor, 0, Qt::AlignLeft | Qt::AlignTop);
  column->addStretch();
  editor->show();
  // The editor reads its recipe in a coroutine of its own, so the shot waits for loaded(). An
  // editor that has been destroyed ends the wait too.
  co_await untilShown(*container, [editor = QPointer(editor)] { return !editor || editor->loaded(); });
}

const ShotRegistration kRecipeEditorShot{"recipe-editor", [](ProviderContainer& container, const ShotOptions&) {
                                           auto* host = new QWidget;
                                           new QVBoxLayout(host);
                                           return ShotSubject{host, [host = QPointer(host), &container] {
                                                                return settleRecipeEditorShot(host, &container);
                                                              }};
                                         }};

// An item with unlimited stock gets fixed words, and its stockQty is not read.
QString stockLineOf(const Item& ingredient) {
  if (ingredient.unlimitedStock) return QStringLiteral("Unlimited stock (not deducted)");
  return QStringLiteral("In stock ") + sellUnitFromStorage(ingredient.sellUnit).formatQty(ingredient.stockQty) +
         QLatin1Char(' ') + shortLabelOf(ingredient);
}

}  // namespace

RecipeEditorDialog::RecipeEditorDialog(ProviderContainer& container, Item dish, std::vector<Item> items,
                                       QWidget* parent)
    : QDialog(parent), container_(container), dish_(std::move(dish)), items_(std::move(items)) {
  setObjectName(QStringLiteral("recipeEditorDialog"));
  setFixedWidth(kRecipeDialogWidth);
  setWindowTitle(QStringLiteral("Recipe: ") + dish_.name);
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Recipe: ") + dish_.name, this);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);

  spinner_ = new QWidget(this);
  spinner_->setFixedHeight(kLoadingHeight);
  auto* spinnerLayout = new QVBoxLayout(spinner_);
  spinnerLayout->addWidget(new CircularProgressIndicator(32, 3, spinner_), 0, Qt::AlignCenter);
  column->addWidget(spinner_);

  body_ = new QWidget(this);
  auto* body = new QVBoxLayout(body_);
  body->setContentsMargins(0, 0, 0, 0);
  // Quantities are per one sell unit of the dish, so the heading names that unit.
  body->addWidget(
      new QLabel(QStringLiteral("Ingredients for one ") + shortLabelOf(dish_) + QStringLiteral(" sold"), body_));
  empty_ = new QLabel(QStringLiteral("No ingredients yet."), body_);
  empty_->setAlignment(Qt::AlignCenter);
  body->addWidget(empty_);
  rowsLayout_ = new QVBoxLayout;
  body->addLayout(rowsLayout_);
  auto* add = new QPushButton(QStringLiteral("Add ingredient"), body_);
  add->setObjectName(QStringLiteral("addIngredient"));
  add->setIcon(materialIcon(QStringLiteral("add"), 18, IconStyle::filled, AppTheme::primaryOf(this)));
  setButtonKind(add, ButtonKind::text);
  // A push button in a QDialog is auto-default unless told otherwise, and Enter in a quantity
  // field would then press it. The three buttons at the bottom are set the same way.
  add->setAutoDefault(false);
  connect(add, &QPushButton::clicked, this, &RecipeEditorDialog::openAddIngredient);
  body->addWidget(add, 0, Qt::AlignLeft);
  cost_ = new QLabel(body_);
  cost_->setObjectName(QStringLiteral("recipeCost"));
  cost_->setWordWrap(true);
  error_ = new QLabel(body_);
  error_->setObjectName(QStringLiteral("error"));
  error_->setStyleSheet(textColourStyle(kStockRed));
  body->addWidget(cost_);
  body->addWidget(error_);
  body_->hide();
  column->addWidget(body_);

  auto* buttons = new QHBoxLayout;
  delete_ = new QPushButton(QStringLiteral("Delete recipe"), this);
  delete_->setStyleSheet(textColourStyle(kStockRed));
  setButtonKind(delete_, ButtonKind::text);
  delete_->hide();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  setButtonKind(cancel, ButtonKind::text);
  save_ = new QPushButton(QStringLiteral("Save"), this);
  setButtonKind(save_, ButtonKind::filled);
  save_->setEnabled(false);
  for (QPushButton* button : {delete_, cancel, save_}) button->setAutoDefault(false);
  buttons->addWidget(delete_);
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(save_);
  column->addLayout(buttons);
  connect(delete_, &QPushButton::clicked, this, &RecipeEditorDialog::deleteRecipe);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, &RecipeEditorDialog::save);
  // The cost line holds amounts already turned into text, so a change of currency format has to
  // write it again.
  keepUntilDestroyed(this,
                     container_.listen(currencyFormatterProvider, [this](const CurrencyFormatter&) { refresh(); }));

  // showRecipe() uses the spinner, body and buttons made above, so the load starts once they all
  // exist.
  spawn(load(this, &container_, dish_.id));
}

// Static, with the dialog passed as a QPointer: the read may end after the dialog has closed, and
// the result is then dropped. The container is a plain pointer and has to outlive the read.
Task<void> RecipeEditorDialog::load(QPointer<RecipeEditorDialog> self, ProviderContainer* container,
                                    std::int64_t dishId) {
  std::optional<Recipe> recipe;
  try {
    recipe = co_await container->read(recipeRepositoryProvider)->forItem(dishId);
  } catch (...) {
    // The editor stays loading, so nothing unread can be saved over.
    AppLog::w(QStringLiteral("Could not read the recipe"), std::current_exception());
    co_return;
  }
  if (self) self->showRecipe(recipe);
}

// Turns the stored lines into rows and unlocks the dialog. Without a stored recipe the list starts
// empty and "Delete recipe" stays hidden.
void RecipeEditorDialog::showRecipe(const std::optional<Recipe>& recipe) {
  if (recipe) {
    for (const RecipeLine& line : recipe->lines) {
      addIngredient(line.ingredient);
      // addIngredient() has just put its row at the back of rows_, so back() is the row of this
      // line.
      rows_.back().quantity->setText(line.unit().formatQty(line.quantity));
    }
  }
  existed_ = recipe.has_value();
  loaded_ = true;
  spinner_->hide();
  body_->show();
  delete_->setVisible(existed_);
  save_->setEnabled(true);
  // setText() does not emit textEdited, so the quantities filled in above have not reached the
  // cost line yet.
  refresh();
}

// Appends an empty row without looking for a duplicate; the picker avoids one by offering
// addableItems(). Lookups by id stop at the first match, so a second row for the same item could
// not be reached through them.
void RecipeEditorDialog::addIngredient(const Item& ingredient) {
  auto* row = new QWidget(body_);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 2, 0, 2);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  auto* name = new QLabel(ingredient.name, row);
  name->setStyleSheet(QStringLiteral("font-weight: 600;"));
  auto* stock = new QLabel(stockLineOf(ingredient), row);
  setTextStyle(stock, TextStyle::bodySmall);
  texts->addWidget(name);
  texts->addWidget(stock);
  auto* quantity = new QLineEdit(row);
  quantity->setFixedWidth(kRecipeQuantityWidth);
  quantity->setPlaceholderText(QStringLiteral("0.1"));
  // The pattern keeps out other characters but not bad numbers: an empty field or "1.2.3" still
  // matches. That is why save() parses and checks the text itself.
  quantity->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), quantity));
  quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto* unit = new QLabel(shortLabelOf(ingredient), row);
  auto* remove = new QToolButton(row);
  remove->setAutoRaise(true);
  remove->setToolTip(QStringLiteral("Remove"));
  remove->setIcon(materialIcon(QStringLiteral("close"), 18, IconStyle::filled, palette().color(QPalette::WindowText)));
  layout->addLayout(texts, 1);
  layout->addWidget(quantity);
  layout->addWidget(unit);
  layout->addWidget(remove);
  rowsLayout_->addWidget(row);
  rows_.push_back({ingredient, row, quantity});
  // The remove handler keeps the id rather than a Row reference or an index, because rows_ may
  // move its elements when it grows and shifts them when one is erased.
  const std::int64_t id = ingredient.id;
  // An error message goes away with the next keystroke in any row; save() sets it again if a
  // quantity is still missing.
  connect(quantity, &QLineEdit::textEdited, this, [this] {
    error_->clear();
    refresh();
  });
  connect(remove, &QToolButton::clicked, this, [this, id] { removeIngredient(id); });
  refresh();
}

void RecipeEditorDialog::removeIngredient(std::int64_t ingredientId) {
  const auto found = std::find_if(rows_.begin(), rows_.end(),
                                  [ingredientId](const Row& row) { return row.ingredient.id == ingredientId; });
  if (found == rows_.end()) return;
  delete found->widget;
  rows_.erase(found);
  refresh();
}

// Gives null when the ingredient has no row. The field belongs to the row's widget, so the pointer
// is good only until that row is removed.
QLineEdit* RecipeEditorDialog::quantityField(std::int64_t ingredientId) const {
  for (const Row& row : rows_) {
    if (row.ingredient.id == ingredientId) return row.quantity;
  }
  return nullptr;
}

// isHidden() is the label's own state, set by refresh(), so the text can be read even while the
// dialog is off screen. With no rows the result is empty.
QString RecipeEditorDialog::costText() const { return cost_->isHidden() ? QString() : cost_->text(); }

QString RecipeEditorDialog::errorText() const { return error_->text(); }

// Compares by id. With items 1, 2 and 3, dish 1 and a row for 2, only 3 is offered.
std::vector<Item> RecipeEditorDialog::addableItems() const {
  std::vector<Item> addable;
  for (const Item& item : items_) {
    const bool listed =
        std::any_of(rows_.begin(), rows_.end(), [&item](const Row& row) { return row.ingredient.id == item.id; });
    if (item.id != dish_.id && !listed) addable.push_back(item);
  }
  return addable;
}

// Recomputes everything that depends on the rows, so each change to them has to end here.
void RecipeEditorDialog::refresh() {
  empty_->setVisible(rows_.empty());
  cost_->setHidden(rows_.empty());
  std::vector<std::pair<Item, double>> lines;
  for (const Row& row : rows_) {
    // A quantity that does not parse counts as 0 here, so the cost can be shown while the user is
    // still typing. save() is stricter and refuses it.
    lines.emplace_back(row.ingredient, parseStockQuantity(row.quantity->text()).value_or(0));
  }
  const std::optional<double> cost = ingredientCost(lines);
  if (!cost) {
    cost_->setText(QStringLiteral("Set cost prices on all ingredients to see the dish cost."));
    return;
  }
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  QString text = QStringLiteral("Ingredient cost ") + money.format(*cost) + QStringLiteral(" · selling price ") +
                 money.format(dish_.price);
  // The margin part is left out when marginPercent() gives no value. It is rounded to a whole
  // number, halves away from zero: 62.5 shows as 63%.
  if (const std::optional<double> margin = marginPercent(dish_.price, *cost)) {
    text += QStringLiteral(" · margin ") + QString::number(std::lround(*margin)) + QLatin1Char('%');
  }
  cost_->setText(text);
}

void RecipeEditorDialog::openAddIngredient() { spawn(pickIngredient(this)); }

// The list to choose from is fixed when the picker opens. Nothing is added if no item was picked
// or the dialog went away meanwhile.
Task<void> RecipeEditorDialog::pickIngredient(QPointer<RecipeEditorDialog> self) {
  const std::optional<Item> picked =
      co_await pickItem(self.data(), self->addableItems(), QStringLiteral("Add ingredient"));
  if (self && picked) self->addIngredient(*picked);
}

// Stops at the first row whose quantity is missing, unreadable or not above zero, before anything
// is written. With no rows at all the quantities stay empty, which write() treats as deleting the
// recipe.
void RecipeEditorDialog::save() {
  if (!loaded_ || writing_) return;
  RecipeQuantities quantities;
  for (const Row& row : rows_) {
    const std::optional<double> quantity = parseStockQuantity(row.quantity->text());
    if (!quantity || *quantity <= 0) {
      error_->setText(QStringLiteral("Enter a quantity for ") + row.ingredient.name + QLatin1Char('.'));
      return;
    }
    quantities.emplace_back(row.ingredient.id, *quantity);
  }
  // Set before the write starts, so a second press of Save or Delete returns at once while it
  // runs.
  writing_ = true;
  spawn(write(this, &container_, dish_.id, std::move(quantities)));
}

void RecipeEditorDialog::deleteRecipe() {
  if (writing_) return;
  writing_ = true;
  // Empty quantities are the sign for write() to delete.
  spawn(write(this, &container_, dish_.id, {}));
}

Task<void> RecipeEditorDialog::write(QPointer<RecipeEditorDialog> self, ProviderContainer* container,
                                     std::int64_t dishId, RecipeQuantities quantities) {
  const std::shared_ptr<RecipeRepository> recipes = container->read(recipeRepositoryProvider);
  try {
    if (quantities.empty()) {
      co_await recipes->deleteRecipe(dishId);
    } else {
      co_await recipes->save(dishId, std::move(quantities));
    }
  } catch (...) {
    // The stored lines stay as they were; the dialog stays open with its rows.
    AppLog::w(QStringLiteral("Could not save the recipe"), std::current_exception());
    // Lets the user try again. After a successful write the flag stays set, as the dialog closes.
    if (self) self->writing_ = false;
    co_return;
  }
  if (self) self->accept();
}

// Takes the dish and items by value, so they live in the coroutine and do not depend on the
// caller's copies.
Task<void> showRecipeEditor(QPointer<QWidget> context, ProviderContainer* container, Item dish,
                            std::vector<Item> items) {
  if (!context) co_return;
  QPointer<QDialog> dialog = new RecipeEditorDialog(*container, std::move(dish), std::move(items), context);
  co_await awaitDialog(dialog);
  // Closing a dialog does not delete it, so it is released here. The QPointer is null if the
  // parent took the dialog with it.
  if (dialog) dialog->deleteLater();
}

}  // namespace morvado
