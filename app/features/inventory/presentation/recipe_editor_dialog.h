// The recipe editor of one dish: its ingredient lines with the quantity one
// unit of the dish uses, the cost and margin they give, saved all together.
// Nothing is written before "Save" or "Delete recipe", and each runs once.
//
//   spawn(showRecipeEditor(this, &container, dish, items));
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#include "features/inventory/data/recipe_repository.h"
#endif

#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"

#include <QDialog>
#include <QPointer>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace morvado {

class RecipeEditorDialog : public QDialog {
  Q_OBJECT

 public:
  RecipeEditorDialog(ProviderContainer& container, Item dish, std::vector<Item> items, QWidget* parent = nullptr);

  void addIngredient(const Item& ingredient);
  void removeIngredient(std::int64_t ingredientId);
  void save();
  void deleteRecipe();
  void openAddIngredient();

  bool loaded() const { return loaded_; }
  QLineEdit* quantityField(std::int64_t ingredientId) const;
  QString costText() const;
  QString errorText() const;
  QPushButton* saveButton() const { return save_; }
  QPushButton* deleteButton() const { return delete_; }
  // The items "Add ingredient" offers: not the dish, nor one already listed.
  std::vector<Item> addableItems() const;

 private:
  struct Row {
    Item ingredient;
    QWidget* widget;
    QLineEdit* quantity;
  };

  static Task<void> load(QPointer<RecipeEditorDialog> self, ProviderContainer* container, std::int64_t dishId);
  static Task<void> write(QPointer<RecipeEditorDialog> self, ProviderContainer* container, std::int64_t dishId,
                          RecipeQuantities quantities);
  static Task<void> pickIngredient(QPointer<RecipeEditorDialog> self);
  void showRecipe(const std::optional<Recipe>& recipe);
  void refresh();

  ProviderContainer& container_;
  Item dish_;
  std::vector<Item> items_;
  std::vector<Row> rows_;
  bool loaded_ = false;
  bool existed_ = false;
  bool writing_ = false;
  QWidget* spinner_;
  QWidget* body_;
  QLabel* empty_;
  QVBoxLayout* rowsLayout_;
  QLabel* cost_;
  QLabel* error_;
  QPushButton* delete_;
  QPushButton* save_;
};

Task<void> showRecipeEditor(QPointer<QWidget> context, ProviderContainer* container, Item dish,
                            std::vector<Item> items);

}  // namespace morvado
