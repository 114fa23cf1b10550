/*
 * Checks how catalogue items are ordered, read from an edit form, saved and deleted, with the
 * results read back from the test database. Most tests follow the path of the product editor: an
 * Item is opened, turned into an ItemForm, read into ItemValues and handed to the save together
 * with the item as it was opened. That opened copy matters, because the save compares against it
 * to tell what the user changed from what others changed meanwhile. Stock is checked through the
 * movements written as well as through the level on the item.
 */
#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/item_modifiers_table.h"
#include "core/database/generated/recipe_ingredients_table.h"
#include "features/inventory/data/item_delete.h"
#include "features/inventory/data/item_modifier_repository.h"
#include "features/inventory/data/item_order.h"
#include "features/inventory/data/item_price_preset_repository.h"
#include "features/inventory/data/item_save.h"
#include "features/inventory/data/stock_ledger.h"
#include "core/utils/subscription.h"
#include "stock_screen_fixture.h"

namespace morvado::testing {
namespace {

// Adds the steps of the editor to the stock screen fixture, whose database, clock and container
// every test here works on.
class CatalogueItemsTest : public StockScreenTest {
 protected:
  std::int64_t save(ItemSave request) { return await(saveCatalogueItem(*db, std::move(request))); }
  // Reads a form that is expected to be accepted. The error text is streamed only when the
  // expectation fails, so the optional is dereferenced only while it holds a value. A refused form
  // fails the test but still returns empty values, and the test runs on with those.
  ItemValues values(const ItemForm& form, const std::optional<Item>& original = std::nullopt) {
    ItemFormReading read = readItemForm(form, original, clock->now());
    EXPECT_FALSE(read.error) << read.error->toStdString();
    return read.values.value_or(ItemValues{});
  }
  // Fills the form as if the item had just been opened and nothing typed. Only the fields below
  // are carried over; cost, tax, wholesale, HSN and the rest keep the form's defaults, so a test
  // on an item that has those must set them itself.
  ItemForm formOf(const Item& item) {
    return {.name = item.name,
            .code = item.code.value_or(QString()),
            .categoryId = item.categoryId,
            .sellUnit = item.sellUnit,
            .price = itemNumberText(item.price),
            .stock = itemNumberText(item.stockQty),
            .unlimitedStock = item.unlimitedStock};
  }
  // Reads the ids back from the table rather than from a provider, so it shows what was really
  // written. The id breaks ties between equal sort orders and keeps the result the same from run
  // to run.
  std::vector<std::int64_t> order(std::int64_t categoryId) {
    std::vector<std::int64_t> ids;
    for (const Item& row : await(db->select(db->items())
                                     .where(db->items().categoryId.equals(categoryId))
                                     .orderBy({db->items().sortOrder.asc(), db->items().id.asc()})
                                     .get())) {
      ids.push_back(row.id);
    }
    return ids;
  }
};

// The target is a gap between rows counted before the dragged row is taken out. Dragging A from 0
// to 2 drops it before C, and once A is out that gap is position 1, which gives B, A, C. Gaps 1
// and 2 both leave B where it was, 3 is the end of the list, and a source of 5 lies outside the
// three rows and changes nothing.
TEST(ItemOrder, ADropMovesTheRowAsTheListShowsIt) {
  const struct {
    int from;
    int to;
    std::vector<char> after;
  } cases[] = {
      {0, 3, {'B', 'C', 'A'}}, {2, 0, {'C', 'A', 'B'}}, {1, 1, {'A', 'B', 'C'}},
      {1, 2, {'A', 'B', 'C'}}, {0, 2, {'B', 'A', 'C'}}, {5, 0, {'A', 'B', 'C'}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(::testing::Message() << test.from << " -> " << test.to);
    std::vector<char> rows{'A', 'B', 'C'};
    moveInOrder(rows, test.from, test.to);
    EXPECT_EQ(rows, test.after);
  }
}

// The next place is one past the highest in the category, and 0 when the category is empty. With 7
// as the highest in drinks the answer is 8.
TEST_F(CatalogueItemsTest, NextSortOrderFollowsOnlyItsOwnCategory) {
  const std::int64_t drinks = addCategory("Drinks");
  const std::int64_t snacks = addCategory("Snacks");
  EXPECT_EQ(await(nextItemSortOrder(*db, drinks)), 0);
  const std::int64_t tea = addItem({.name = "Tea", .categoryId = drinks});
  await(db->update(db->items(), ItemsCompanion{.sortOrder = 7}, db->items().id.equals(tea)));
  addItem({.name = "Chips", .categoryId = snacks});
  // A far higher order in the other category: were the categories mixed, the last expectation
  // would see 41 instead of 8.
  await(db->update(db->items(), ItemsCompanion{.sortOrder = 40}, db->items().categoryId.equals(snacks)));
  EXPECT_EQ(await(nextItemSortOrder(*db, drinks)), 8);
}

TEST_F(CatalogueItemsTest, ADraggedOrderIsWrittenAsItWasDropped) {
  const std::int64_t drinks = addCategory("Drinks");
  const std::int64_t a = addItem({.name = "A", .categoryId = drinks});
  const std::int64_t b = addItem({.name = "B", .categoryId = drinks});
  const std::int64_t c = addItem({.name = "C", .categoryId = drinks});
  std::vector<std::int64_t> dragged = order(drinks);
  ASSERT_EQ(dragged, (std::vector<std::int64_t>{a, b, c}));  // equal sort orders go by id
  // Gap 3 is behind the last row, so a goes to the end and the list reads b, c, a.
  moveInOrder(dragged, 0, 3);
  await(persistItemSortOrder(*db, dragged));
  EXPECT_EQ(order(drinks), (std::vector<std::int64_t>{b, c, a}));
  // The value stored is the position in the list counted from 0, so the item dropped last of three
  // holds 2.
  EXPECT_EQ(item(a).sortOrder, 2);
}

// Each case gives either the exact message of a refusal or no error and a check of the values
// read. The cases also fix what blanks mean: a blank price is 0, while a blank cost, low stock
// level or HSN is no value at all, and a wholesale price of 0 counts as none. A blank code is
// replaced by a generated one that starts with ITEM-.
TEST_F(CatalogueItemsTest, TheFormIsReadOrRefusedWithItsFaultInOrder) {
  // A form that is accepted as it stands. Most cases copy it and spoil one field, so the message
  // can come only from that field. Category 1 need not exist, since the reading is given no
  // database.
  const ItemForm base{.name = "Tea", .categoryId = 1, .price = "10"};
  const struct {
    const char* name;
    ItemForm form;
    // No value means the form must be accepted. The name of 100 Devanagari letters is such a case:
    // its limit counts characters, not the 300 bytes they take in UTF-8.
    std::optional<QString> error;
    // Left empty in the cases that are refused, as they have no values to look at.
    std::function<void(const ItemValues&)> check;
  } cases[] = {
      {"blank name", {.name = "  ", .categoryId = 1}, "Product name and category are required.", {}},
      {"no category", {.name = "Tea"}, "Product name and category are required.", {}},
      {"name of a megabyte", {.name = QString(1 << 20, QChar(u'a')), .categoryId = 1, .price = "10"},
       "The product name can have at most 100 characters.", {}},
      {"name of 100 letters", {.name = QString(100, QChar(u'ह')), .categoryId = 1, .price = "10"}, std::nullopt,
       [](const ItemValues& v) { EXPECT_EQ(v.name.size(), 100); }},
      {"negative price", [&] { ItemForm f = base; f.price = "-5"; return f; }(), "The price cannot be below zero.", {}},
      {"price too large", [&] { ItemForm f = base; f.price = "500000000"; return f; }(),
       "The price cannot be more than 99,999,999.99.", {}},
      {"price not a number", [&] { ItemForm f = base; f.price = "nan"; return f; }(), "The price is not a number.", {}},
      {"price with letters", [&] { ItemForm f = base; f.price = "abc8o"; return f; }(),
       "The price is not a number.", {}},
      {"price of three decimals", [&] { ItemForm f = base; f.price = "10.005"; return f; }(),
       "The price can have at most two decimals.", {}},
      {"blank price", [&] { ItemForm f = base; f.price = " "; return f; }(), std::nullopt,
       [](const ItemValues& v) { EXPECT_EQ(v.price, 0); }},
      {"tax above 100", [&] { ItemForm f = base; f.taxPercent = "150"; return f; }(),
       "The tax rate must be between 0 and 100.", {}},
      {"discount with a letter", [&] { ItemForm f = base; f.discountPercent = "1o"; return f; }(),
       "The discount is not a number.", {}},
      {"wholesale with a letter", [&] { ItemForm f = base; f.wholesale = "8O"; return f; }(),
       "The wholesale price is not a number.", {}},
      {"stock with a letter", [&] { ItemForm f = base; f.stock = "1O"; return f; }(),
       "The stock quantity is not a number.", {}},
      {"negative stock", [&] { ItemForm f = base; f.stock = "-1"; return f; }(),
       "Stock quantity cannot be negative.", {}},
      {"negative stock of an unlimited item", [&] { ItemForm f = base; f.stock = "-1"; f.unlimitedStock = true; return f; }(),
       std::nullopt, [](const ItemValues& v) { EXPECT_EQ(v.stockQty, 0); }},
      {"HSN with a letter", [&] { ItemForm f = base; f.hsnCode = "12A4"; return f; }(), "HSN must contain digits only.", {}},
      {"HSN of three digits", [&] { ItemForm f = base; f.hsnCode = "123"; return f; }(), "HSN must be 4–8 digits.", {}},
      {"HSN of nine digits", [&] { ItemForm f = base; f.hsnCode = "123456789"; return f; }(), "HSN must be 4–8 digits.", {}},
      {"blank HSN", [&] { ItemForm f = base; f.hsnCode = "  "; return f; }(), std::nullopt,
       [](const ItemValues& v) { EXPECT_FALSE(v.hsnCode); }},
      {"code with blanks", [&] { ItemForm f = base; f.code = "  890123 "; return f; }(), std::nullopt,
       [](const ItemValues& v) { EXPECT_EQ(v.code, "890123"); }},
      {"blank code", [&] { ItemForm f = base; f.code = "   "; return f; }(), std::nullopt,
       [](const ItemValues& v) { EXPECT_TRUE(v.code.startsWith("ITEM-")); EXPECT_GT(v.code.size(), 5); }},
      {"wholesale of 0", [&] { ItemForm f = base; f.wholesale = "0"; return f; }(), std::nullopt,
       [](const ItemValues& v) { EXPECT_FALSE(v.wholesalePrice); }},
      {"blank cost and threshold", [&] { ItemForm f = base; f.costPrice = " "; f.lowStockThreshold = ""; return f; }(),
       std::nullopt, [](const ItemValues& v) { EXPECT_FALSE(v.costPrice); EXPECT_FALSE(v.lowStockThreshold); }},
      {"threshold with a letter", [&] { ItemForm f = base; f.lowStockThreshold = "x"; return f; }(),
       "The low stock level is not a number.", {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const ItemFormReading read = readItemForm(test.form, std::nullopt, clock->now());
    EXPECT_EQ(read.error, test.error);
    // Skipped when an accepted case was refused after all; the comparison of the errors above has
    // already failed it then.
    if (test.check && read.values) test.check(*read.values);
  }
}

TEST_F(CatalogueItemsTest, OpeningStockIsOneStockInMovement) {
  const std::int64_t drinks = addCategory("Drinks");
  // No original is given, so this save creates the item, and its stock of 25 must come with a
  // movement from 0 to 25.
  const std::int64_t id = save({.values = values({.name = "Tea", .categoryId = drinks, .price = "10", .stock = "25"})});
  EXPECT_EQ(item(id).stockQty, 25);
  const std::vector<StockMovement> written = movements();
  // Must stop the test on failure, because the lines below index the first movement.
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].type, StockMovementType(StockMovementType::stockIn).storageCode());
  EXPECT_EQ(written[0].change, 25);
  EXPECT_EQ(written[0].balanceAfter, 25);
  EXPECT_EQ(written[0].note, "Opening stock");
}

// The movement is the typed level less the opened one: 7 - 10 = -3, with a balance of 7 after it.
TEST_F(CatalogueItemsTest, AnEditedLevelIsOneEditMovementOfTheDifference) {
  const std::int64_t drinks = addCategory("Drinks");
  const std::int64_t id = addItem({.name = "Tea", .stock = 10, .categoryId = drinks});
  const Item opened = item(id);
  ItemForm form = formOf(opened);
  save({.original = opened, .values = values(form, opened)});
  // Saving an untouched form writes no movement. It also shows that addItem leaves none behind, so
  // the single one counted below comes from the edit.
  EXPECT_TRUE(movements().empty());
  form.stock = "7";
  save({.original = opened, .values = values(form, opened)});
  const std::vector<StockMovement> written = movements();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].type, StockMovementType(StockMovementType::edit).storageCode());
  EXPECT_EQ(written[0].change, -3);
  EXPECT_EQ(written[0].balanceAfter, 7);
}

// The save applies the change the user typed to the level now stored, not the typed level itself.
// The item is opened at 10 and a sale of 2 leaves 8. Typing 10 is no change and 8 stays; typing 7
// is a change of -3 and gives 5. Writing the typed number would bring the sold stock back.
TEST_F(CatalogueItemsTest, ASaleMadeWhileTheEditorWasOpenStaysCounted) {
  const std::int64_t drinks = addCategory("Drinks");
  for (const auto& [typed, after] : {std::pair{"10", 8.0}, std::pair{"7", 5.0}}) {
    SCOPED_TRACE(typed);
    const std::int64_t id = addItem({.name = "Tea", .stock = 10, .categoryId = drinks});
    const Item opened = item(id);
    // Has to come after the item was opened, so that the opened copy still says 10 while the table
    // says 8.
    await(StockLedger::adjust(*db, {.itemId = id, .delta = -2, .type = StockMovementType::sale}));
    ItemForm form = formOf(opened);
    form.stock = typed;
    // Changes another field too, so that the save has something to write even where the stock was
    // left at 10.
    form.price = "12";
    save({.original = opened, .values = values(form, opened)});
    EXPECT_EQ(item(id).stockQty, after);
    EXPECT_EQ(item(id).price, 12);
  }
}

TEST_F(CatalogueItemsTest, MovingToAnotherCategoryTakesItsNextPlace) {
  const std::int64_t drinks = addCategory("Drinks");
  const std::int64_t snacks = addCategory("Snacks");
  addItem({.name = "Chips", .categoryId = snacks});
  addItem({.name = "Nuts", .categoryId = snacks});
  // Gives the two snacks the places 0 and 1, which makes 2 the next free one.
  await(persistItemSortOrder(*db, order(snacks)));
  const std::int64_t id = addItem({.name = "Tea", .categoryId = drinks});
  await(db->update(db->items(), ItemsCompanion{.sortOrder = 5}, db->items().id.equals(id)));
  const Item opened = item(id);
  ItemForm form = formOf(opened);
  // With the category unchanged the item keeps its place; taking the next one in drinks would have
  // moved it from 5 to 6.
  save({.original = opened, .values = values(form, opened)});
  EXPECT_EQ(item(id).sortOrder, 5);
  form.categoryId = snacks;
  save({.original = opened, .values = values(form, opened)});
  EXPECT_EQ(item(id).sortOrder, 2);
}

// The save still holds an original whose row is gone. It must refuse rather than insert the item
// anew, which the empty table at the end confirms.
TEST_F(CatalogueItemsTest, AnItemDeletedWhileTheEditorWasOpenIsNotWrittenAgain) {
  const std::int64_t drinks = addCategory("Drinks");
  const std::int64_t id = addItem({.name = "Tea", .stock = 4, .categoryId = drinks});
  const Item opened = item(id);
  await(deleteCatalogueItem(*db, id));
  EXPECT_THROW(save({.original = opened, .values = values(formOf(opened), opened)}), ItemSaveRefused);
  EXPECT_TRUE(await(db->select(db->items()).get()).empty());
}

TEST_F(CatalogueItemsTest, PresetsAndAddOnsRoundTrip) {
  const std::int64_t drinks = addCategory("Drinks");
  const std::vector<PricePresetPair> pairs{{.price = 300, .quantity = 0.5}, {.price = 500, .quantity = 1}};
  const std::int64_t id = save({.values = values({.name = "Rice", .categoryId = drinks, .sellUnit = "KGS", .price = "550"}),
                                .presets = pairs});
  auto presets = container.read(itemPricePresetRepositoryProvider);
  std::vector<PricePresetPair> stored;
  for (const ItemPricePreset& row : await(presets->forItem(id))) stored.push_back({row.price, row.quantity});
  // Compares the order as well as the values, so the presets have to come back in the order they
  // were given.
  EXPECT_EQ(stored, pairs);
  // Replacing with an empty list removes all presets of the item.
  await(presets->replaceAll(id, {}));
  EXPECT_TRUE(await(presets->forItem(id)).empty());

  auto addOns = container.read(itemModifierRepositoryProvider);
  // The blanks around the name are trimmed before it is stored, as the watched list shows further
  // down, and a price of 0 is accepted.
  const std::int64_t cheese = await(addOns->add(id, "  Extra cheese ", 0));
  const std::int64_t olives = await(addOns->add(id, "Olives", 20));
  // The result is the number of rows changed, so 1 says that the add-on was found.
  EXPECT_EQ(await(addOns->setActive(cheese, false)), 1);
  std::vector<ItemModifier> active = await(addOns->activeForItem(id));
  ASSERT_EQ(active.size(), 1u);
  EXPECT_EQ(active[0].name, "Olives");
  std::vector<ItemModifier> watched;
  // The watched list keeps inactive add-ons, unlike activeForItem, so both rows are expected. The
  // vector is declared before the subscription and so outlives it, which the captured reference
  // needs.
  Subscription watching = addOns->watchForItem(id).listen([&](const std::vector<ItemModifier>& rows) { watched = rows; });
  ASSERT_EVENTUALLY_EQ(watched.size(), 2u);
  EXPECT_EQ(watched[0].name, "Extra cheese");
  EXPECT_EQ(await(addOns->remove(olives)), 1);
  ASSERT_EVENTUALLY_EQ(watched.size(), 1u);
}

// Being on a bill blocks a deletion, being an ingredient in a recipe does not. Tea is on a bill
// and is refused; sugar is only part of tea's recipe and goes, along with the rows that refer to
// it.
TEST_F(CatalogueItemsTest, DeletingAProductOnABillIsRefusedAndChangesNothing) {
  const std::int64_t drinks = addCategory("Drinks");
  const std::int64_t tea = addItem({.name = "Tea", .categoryId = drinks});
  const std::int64_t sugar = addItem({.name = "Sugar", .categoryId = drinks});
  await(db->insert(db->recipeIngredients(), RecipeIngredientsCompanion::insert(tea, sugar, 0.01)));
  await(db->insert(db->billItems(), BillItemsCompanion::insert(1, "Tea", 10, 0, 1, 10, {.itemId = tea})));
  // Caught by hand instead of with EXPECT_THROW, because the message shown to the user is checked
  // too.
  try {
    await(deleteCatalogueItem(*db, tea));
    ADD_FAILURE() << "deleted a product that is on a bill";
  } catch (const ItemDeleteRefused& refused) {
    EXPECT_STREQ(refused.what(), "This product is on saved bills and cannot be deleted.");
  }
  // Both items and the recipe row are still there, so a refusal must not leave a deletion half
  // done.
  EXPECT_EQ(await(db->select(db->items()).get()).size(), 2u);
  EXPECT_EQ(await(db->select(db->recipeIngredients()).get()).size(), 1u);

  await(container.read(itemModifierRepositoryProvider)->add(sugar, "Brown", 5));
  await(deleteCatalogueItem(*db, sugar));
  EXPECT_EQ(await(db->select(db->items()).get()).size(), 1u);
  // The recipe belonged to tea, which stays; its row goes because the ingredient it names is gone.
  EXPECT_TRUE(await(db->select(db->recipeIngredients()).get()).empty());
  EXPECT_TRUE(await(db->select(db->itemModifiers()).get()).empty());
}

}  // namespace
}  // namespace morvado::testing
