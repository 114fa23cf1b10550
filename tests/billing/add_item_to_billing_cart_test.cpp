/*
 * Runs addItemToBillingCart with scripted answers in place of dialogs and then reads the cart.
 * Each test stores an item with its add-ons and presets, sets the answers in ScriptedPrompts and
 * calls add(), which finishes the whole flow before returning. The prompts object also logs what
 * it was asked, so a test can tell a question that was skipped from one that was cancelled. Calls
 * to add() within a test share one cart, so later expectations build on earlier ones.
 */
#include "features/billing/data/add_item_to_billing_cart.h"

#include "billing/register_fixture.h"
#include "core/database/generated/item_modifiers_table.h"
#include "core/database/generated/item_price_presets_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvado {
namespace {

using testing::await;
using testing::RegisterTest;

// The answers a cashier gives, and what the flow asked.
class ScriptedPrompts : public AddItemPrompts {
 public:
  // Set to false, it plays a screen that was closed before the flow got to add the item.
  bool shown = true;
  // Left empty, this and the quantity answer stand for a dialog the cashier cancelled, which is
  // the default for both.
  std::optional<std::vector<CartModifier>> pickedAddOns;
  std::optional<QtyEntry> quantityAnswer;
  std::vector<QString> asked;
  std::vector<ItemPricePreset> presetsOffered;

  bool stillShown() const override { return shown; }
  Task<std::optional<std::vector<CartModifier>>> pickItemModifiers(Item, std::vector<ItemModifier> modifiers) override {
    // The number of add-ons goes into the log, so a test can see which rows were filtered out
    // before the picker opened.
    asked.push_back(QStringLiteral("add-ons of %1").arg(modifiers.size()));
    // The task is already finished when it is returned, so the flow goes straight on with the
    // scripted answer.
    return readyTask(pickedAddOns);
  }
  Task<std::optional<QtyEntry>> showQtyEntryDialog(Item, std::vector<ItemPricePreset> presets) override {
    asked.push_back(QStringLiteral("quantity"));
    // Overwritten each time the quantity dialog is asked for, so it holds the offer of the last
    // one.
    presetsOffered = presets;
    return readyTask(quantityAnswer);
  }
};

class AddItemToBillingCartTest : public RegisterTest {
 protected:
  // The row goes straight into the table, so it must be written before add() for the flow to find
  // it.
  void addAddOn(const Item& item, const QString& name, double extraPrice, bool active = true) {
    std::shared_ptr<AppDatabase> db = database();
    await(db->insert(db->itemModifiers(),
                     ItemModifiersCompanion::insert(item.id, name, {.extraPrice = extraPrice, .isActive = active})));
  }
  void addPreset(const Item& item, double quantity, double price, std::int64_t sortOrder) {
    std::shared_ptr<AppDatabase> db = database();
    await(db->insert(db->itemPricePresets(),
                     ItemPricePresetsCompanion::insert(item.id, quantity, price, {.sortOrder = sortOrder})));
  }
  void add(const std::shared_ptr<ScriptedPrompts>& prompts, const Item& item) {
    await(addItemToBillingCart(prompts, container.get(), item));
    // Lets pending work finish before a test looks at the cart.
    settle();
  }
};

TEST_F(AddItemToBillingCartTest, ACountItemWithoutPresetsGoesInAtOnce) {
  const Item soap = insertItem({.name = QStringLiteral("Soap"), .price = 40});
  auto prompts = std::make_shared<ScriptedPrompts>();
  add(prompts, soap);
  // Sold by the piece, without add-ons or presets: there is nothing to ask, and the quantity is 1.
  EXPECT_TRUE(prompts->asked.empty());
  ASSERT_EQ(cartState().items.size(), 1u);
  EXPECT_EQ(cartState().items[0].quantity, 1);
}

TEST_F(AddItemToBillingCartTest, AWeighedItemAlwaysAsksForTheQuantity) {
  // There are no presets here, so the KGS unit alone is what brings up the quantity dialog.
  const Item rice = insertItem({.name = QStringLiteral("Rice"), .price = 60, .sellUnit = QStringLiteral("KGS")});
  auto prompts = std::make_shared<ScriptedPrompts>();
  prompts->quantityAnswer = QtyEntered{.quantity = 1.25};
  add(prompts, rice);
  EXPECT_EQ(prompts->asked, std::vector<QString>{QStringLiteral("quantity")});
  ASSERT_EQ(cartState().items.size(), 1u);
  EXPECT_EQ(cartState().items[0].quantity, 1.25);

  // From here on the dialog counts as cancelled; the 1.25 already in the cart must stay as it is.
  prompts->quantityAnswer.reset();
  clock->advance(std::chrono::seconds(1));
  add(prompts, rice);
  EXPECT_EQ(cartState().items[0].quantity, 1.25) << "a dismissed dialog adds nothing";
}

TEST_F(AddItemToBillingCartTest, ActiveAddOnsAreOfferedAndACancelledPickerAddsNothing) {
  const Item tea = insertItem({.name = QStringLiteral("Tea"), .price = 20});
  addAddOn(tea, QStringLiteral("Ginger"), 5);
  // Inactive, so the picker is offered one add-on and not two.
  addAddOn(tea, QStringLiteral("Honey"), 10, false);
  auto prompts = std::make_shared<ScriptedPrompts>();
  add(prompts, tea);
  EXPECT_EQ(prompts->asked, std::vector<QString>{QStringLiteral("add-ons of 1")});
  // The picker was cancelled, and that drops the item as a whole; it is not added plain.
  EXPECT_TRUE(cartState().items.empty());

  prompts->pickedAddOns = std::vector<CartModifier>{{.id = 1, .name = QStringLiteral("Ginger"), .extraPrice = 5}};
  add(prompts, tea);
  ASSERT_EQ(cartState().items.size(), 1u);
  // The chosen add-on becomes part of the line's name and price: 20 + 5 = 25.
  EXPECT_EQ(cartState().items[0].item.name, QStringLiteral("Tea (+Ginger)"));
  EXPECT_EQ(cartState().items[0].item.price, 25);

  // The picker's answer is still set, so only the closed screen can keep the quantity from
  // growing.
  prompts->shown = false;
  add(prompts, tea);
  EXPECT_EQ(cartState().items[0].quantity, 1) << "nothing is asked of a screen that has gone away";
}

TEST_F(AddItemToBillingCartTest, APresetChosenInTheDialogIsAddedWithoutTheAddOns) {
  const Item cake = insertItem({.name = QStringLiteral("Cake"), .price = 700, .sellUnit = QStringLiteral("KGS")});
  addAddOn(cake, QStringLiteral("Candles"), 30);
  // Inserted against their sort order, so a list in order of insertion would start with the 1 kg
  // preset and fail below.
  addPreset(cake, 1, 680, 1);
  addPreset(cake, 0.5, 360, 0);
  auto prompts = std::make_shared<ScriptedPrompts>();
  prompts->pickedAddOns = std::vector<CartModifier>{{.id = 1, .name = QStringLiteral("Candles"), .extraPrice = 30}};
  add(prompts, cake);  // no answer from the quantity dialog: nothing added
  // Stops the test if the presets are missing, since the first one is indexed here and again for
  // the answer.
  ASSERT_EQ(prompts->presetsOffered.size(), 2u);
  EXPECT_EQ(prompts->presetsOffered[0].quantity, 0.5) << "by sort order";

  prompts->quantityAnswer = PresetChosen{.preset = prompts->presetsOffered[0]};
  add(prompts, cake);
  ASSERT_EQ(cartState().items.size(), 1u);
  EXPECT_EQ(cartState().items[0].item.name, QStringLiteral("Cake (500 g)"));
  // The preset's own price counts: not 700 * 0.5 = 350, and not 360 + 30 with the candles. Its
  // quantity, half a kilogram, shows in the name as 500 g.
  EXPECT_EQ(cartState().items[0].item.price, 360);
  // The picker did answer with the candles, but a preset leaves them out of the line.
  EXPECT_TRUE(cartState().items[0].modifiers.empty());
}

}  // namespace
}  // namespace morvado
