/*
 * Edits a dish's recipe through the editor dialog and checks what reaches the repository, the
 * recipes tab and the ingredient picker. The fixture adds one dish and three ingredients, and each
 * test opens an editor on the dish. Loading and saving finish later, so a test waits for loaded()
 * before it touches rows and for the Accepted result before it reads the stored recipe. Refused
 * saves report their error at once and write nothing.
 */
#include "features/inventory/data/recipe_repository.h"
#include "features/inventory/presentation/item_picker_dialog.h"
#include "features/inventory/presentation/recipe_editor_dialog.h"
#include "features/inventory/presentation/recipes_tab.h"
#include "stock_screen_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace morvado::testing {
namespace {

class RecipeEditorTest : public StockScreenTest {
 protected:
  // The figures are chosen for the sums below: tea sells at 20, milk costs 50 a litre and sugar 40
  // a kilogram. Spice mix is left without a cost price so that a dish using it has no known cost.
  RecipeEditorTest() {
    tea = addItem({.name = "Masala Tea", .unlimited = true, .price = 20});
    milk = addItem({.name = "Milk", .stock = 0.3, .sellUnit = "LTR", .costPrice = 50});
    sugar = addItem({.name = "Sugar", .stock = 2, .sellUnit = "KGS", .costPrice = 40});
    spice = addItem({.name = "Spice mix", .stock = 1, .sellUnit = "KGS"});
  }
  std::vector<Item> allItems() { return {item(milk), item(tea), item(spice), item(sugar)}; }
  // The host is the editor's parent and deletes it, so the pointer stays usable after the dialog
  // closes.
  RecipeEditorDialog* openEditor(std::int64_t dish) {
    auto* editor = new RecipeEditorDialog(container, item(dish), allItems(), &host);
    editor->show();
    return editor;
  }
  // QLineEdit's setText does not emit textEdited, which only a user's typing does, so the signal
  // is sent by hand for what listens to it.
  static void type(QLineEdit* field, const QString& text) {
    field->setText(text);
    emit field->textEdited(text);
  }
  std::optional<Recipe> stored(std::int64_t dish) {
    return await(container.read(recipeRepositoryProvider)->forItem(dish));
  }

  std::int64_t tea = 0;
  std::int64_t milk = 0;
  std::int64_t sugar = 0;
  std::int64_t spice = 0;
};

TEST_F(RecipeEditorTest, ARecipeSavedComesBackWithItsCostMarginAndPortions) {
  RecipeEditorDialog* editor = openEditor(tea);
  ASSERT_EVENTUALLY(editor->loaded());
  // A dish with no stored recipe has nothing to delete, so the button shows only when the editor
  // is opened again after the save.
  EXPECT_TRUE(editor->deleteButton()->isHidden());
  editor->addIngredient(item(milk));
  editor->addIngredient(item(sugar));
  type(editor->quantityField(milk), "0.1");
  type(editor->quantityField(sugar), "0.05");
  // 0.1 × 50 + 0.05 × 40 = 7 of a price of 20: 65 %.
  EXPECT_EQ(editor->costText(), "Ingredient cost " + money(7) + " · selling price " + money(20) + " · margin 65%");
  editor->save();
  ASSERT_EVENTUALLY(editor->result() == QDialog::Accepted);

  const std::optional<Recipe> recipe = stored(tea);
  ASSERT_TRUE(recipe);
  ASSERT_EQ(recipe->lines.size(), 2u);
  EXPECT_EQ(recipe->lines[0].ingredient.id, milk);
  EXPECT_DOUBLE_EQ(recipe->lines[0].quantity, 0.1);
  EXPECT_DOUBLE_EQ(recipe->lines[1].quantity, 0.05);

  // A second editor loads from the repository, so its fields show what was stored and not what the
  // first one still held.
  RecipeEditorDialog* again = openEditor(tea);
  ASSERT_EVENTUALLY(again->loaded());
  EXPECT_FALSE(again->deleteButton()->isHidden());
  EXPECT_EQ(again->quantityField(milk)->text(), "0.1");
  EXPECT_EQ(again->quantityField(sugar)->text(), "0.05");

  RecipesTab tab(container, std::make_shared<const std::vector<Item>>(allItems()), false);
  ASSERT_EVENTUALLY(tab.findChild<QWidget*>("recipeCard") != nullptr);
  // The units LTR and KGS are shown as ltr and kg.
  EXPECT_EQ(tab.findChild<QLabel*>("recipeLines")->text(), "Milk 0.1 ltr, Sugar 0.05 kg");
  EXPECT_EQ(tab.findChild<QLabel*>("recipeCostLine")->text(), "Cost " + money(7) + " · margin 65%");
  // 0.3 litre at 0.1 a cup makes 3, not 2.
  EXPECT_EQ(tab.findChild<QLabel*>("canMakeCount")->text(), "3");
  // Sugar would do for 2 / 0.05 = 40 cups, so milk sets the limit. In floating point 0.3 / 0.1
  // falls just below 3, and rounding that down plainly would lose a cup.
  EXPECT_EQ(tab.findChild<QWidget*>("canMake")->toolTip(), "Limited by Milk");
  // Of the four items only the tea has a recipe; ingredients count as items without one.
  EXPECT_EQ(tab.itemsWithoutRecipe().size(), 3u);
}

TEST_F(RecipeEditorTest, AQuantityThatIsNoPositiveNumberStopsTheSave) {
  RecipeEditorDialog* editor = openEditor(tea);
  ASSERT_EVENTUALLY(editor->loaded());
  editor->addIngredient(item(milk));
  editor->addIngredient(item(spice));
  type(editor->quantityField(milk), "1.2.3");
  type(editor->quantityField(spice), "0");
  // Spice mix has no cost price, and one such ingredient is enough to withhold the whole sum.
  EXPECT_EQ(editor->costText(), "Set cost prices on all ingredients to see the dish cost.");
  editor->save();
  // Only the first bad row is named, in the order the rows were added.
  EXPECT_EQ(editor->errorText(), "Enter a quantity for Milk.");
  type(editor->quantityField(milk), "0.2");
  // Typing in a field clears the old error before the next save.
  EXPECT_EQ(editor->errorText(), "");
  editor->save();
  // Zero is a number but not a positive one, so it is refused just like the unreadable text.
  EXPECT_EQ(editor->errorText(), "Enter a quantity for Spice mix.");
  EXPECT_FALSE(stored(tea));
}

TEST_F(RecipeEditorTest, RemovingEveryRowAndSavingDeletesTheRecipe) {
  await(container.read(recipeRepositoryProvider)->save(tea, {{milk, 0.1}}));
  RecipeEditorDialog* editor = openEditor(tea);
  ASSERT_EVENTUALLY(editor->loaded());
  editor->removeIngredient(milk);
  // With no rows left there is no cost line at all, not the hint about missing cost prices.
  EXPECT_EQ(editor->costText(), "");
  // Saving an empty list is a valid save that removes the stored recipe, so the dialog is
  // accepted.
  editor->save();
  ASSERT_EVENTUALLY(editor->result() == QDialog::Accepted);
  EXPECT_FALSE(stored(tea));
}

TEST_F(RecipeEditorTest, AddingOffersNeitherTheDishNorWhatIsListedAndThePickerSearchesByName) {
  RecipeEditorDialog* editor = openEditor(tea);
  ASSERT_EVENTUALLY(editor->loaded());
  editor->addIngredient(item(milk));
  QStringList offered;
  for (const Item& each : editor->addableItems()) offered << each.name;
  // Tea is missing because it is the dish itself, and milk because it already has a row.
  EXPECT_EQ(offered, (QStringList{"Spice mix", "Sugar"}));

  editor->openAddIngredient();
  ASSERT_EVENTUALLY(openDialog<ItemPickerDialog>() != nullptr);
  ItemPickerDialog* picker = openDialog<ItemPickerDialog>();
  EXPECT_EQ(picker->windowTitle(), "Add ingredient");
  // The search ignores case and the spaces around the text.
  picker->searchField()->setText("  SUG ");
  ASSERT_EQ(picker->list()->count(), 1);
  EXPECT_EQ(picker->list()->item(0)->text(), "Sugar\nIn stock: 2 kg");
  picker->searchField()->setText("zz");
  EXPECT_TRUE(picker->showsNoMatch());
  picker->searchField()->setText("sugar");
  // Emitting the signal stands in for a click on the row, and the picked item then reaches the
  // editor.
  emit picker->list()->itemClicked(picker->list()->item(0));
  ASSERT_EVENTUALLY(editor->quantityField(sugar) != nullptr);
  // A new row starts without a quantity, so it has to be filled in before a save can succeed.
  EXPECT_EQ(editor->quantityField(sugar)->text(), "");
}

TEST_F(RecipeEditorTest, CancelWritesNothing) {
  await(container.read(recipeRepositoryProvider)->save(tea, {{milk, 0.1}}));
  RecipeEditorDialog* editor = openEditor(tea);
  ASSERT_EVENTUALLY(editor->loaded());
  // The 5 exists only in the open editor; after the cancel the stored 0.1 must still be there.
  type(editor->quantityField(milk), "5");
  editor->reject();
  ASSERT_EQ(stored(tea)->lines.size(), 1u);
  EXPECT_DOUBLE_EQ(stored(tea)->lines[0].quantity, 0.1);
}

}  // namespace
}  // namespace morvado::testing
