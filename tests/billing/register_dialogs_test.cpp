/*
 * Runs the register's dialogs over the fixture's shown host and checks what they leave in the
 * cart. A fixture test typically starts a flow that waits on a prompt, polls shownDialog until the
 * window is up, works its widgets, and then polls cartState for the result. The plain TEST cases
 * feed tables of text to the functions that parse the fields and need neither container nor
 * database. Time comes from the fake clock, so a test that types a quantity key by key also has to
 * advance the clock.
 */
#include "billing/register_dialogs_fixture.h"
#include "billing/qr_decoding.h"
#include "core/database/generated/item_modifiers_table.h"
#include "core/database/generated/item_price_presets_table.h"
#include "features/billing/data/add_item_to_billing_cart.h"
#include "domain/upi_payment_link.h"
#include "features/billing/presentation/bill_discount_dialog.h"
#include "features/billing/presentation/cart_view.h"
#include "features/billing/presentation/cart_view_line_row.h"
#include "features/billing/presentation/item_modifier_picker.h"
#include "features/billing/presentation/manual_item_dialog.h"
#include "features/billing/presentation/qty_entry_dialog.h"
#include "features/billing/presentation/register_dialogs.h"
#include "features/billing/presentation/upi_payment_dialog.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "support/money_values.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <chrono>

namespace morvado::testing {
namespace {

// Built in memory with item id 0 and no row inserted, so a test can fill the cart without touching
// the items table.
CartItem typedLine(const QString& name, double price) {
  return {.item = Item{.id = 0, .name = name, .price = price}, .quantity = 1};
}

// QLineEdit emits textEdited for a user's edits but not for setText, so the signal is sent by
// hand. The whole text arrives at once and no key event is involved.
void typeInto(QLineEdit* field, const QString& text) {
  field->setText(text);
  emit field->textEdited(text);
}

class AddItemDialogsTest : public RegisterDialogsTest {
 protected:
  // Starts the register's add flow for the item; it asks over the host.
  void startAdding(const Item& item) {
    // Spawned and not awaited: the flow ends only after its prompt is answered, and the test has
    // to go on running to answer it.
    spawn(addItemToBillingCart(registerAddItemPrompts(host.get(), *container), container.get(), item));
  }
  // Sums over all lines of the item, so 0 means it has not reached the cart. Tests poll for a
  // value above 0 to learn that the add has finished.
  double quantityInCart(std::int64_t itemId) {
    double total = 0;
    for (const CartItem& line : cartState().items) {
      if (line.item.id == itemId) total += line.quantity;
    }
    return total;
  }
};

// The factor converts the typed unit to the sell unit: "250" grams at 0.001 is 0.25 kg. A comma
// counts as a decimal point and outer spaces are ignored, while zero is refused like text that is
// no number.
TEST(QtyEntryDialogRules, TheTypedTextBecomesAQuantityInTheSellUnit) {
  const struct {
    const char* text;
    double factor;
    std::optional<double> quantity;
  } cases[] = {
      {"250", 0.001, 0.25}, {"0,75", 1, 0.75}, {" 1.5 ", 1, 1.5}, {"1500", 0.001, 1.5},
      {"", 1, std::nullopt}, {".", 1, std::nullopt}, {"1.2.3", 1, std::nullopt}, {"0", 0.001, std::nullopt},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    const std::optional<double> quantity = baseQuantityOf(test.text, test.factor);
    // This must be an ASSERT: if only one side had a value, going on could dereference an empty
    // optional below.
    ASSERT_EQ(quantity.has_value(), test.quantity.has_value());
    if (quantity) EXPECT_DOUBLE_EQ(*quantity, *test.quantity);
  }
}

TEST_F(AddItemDialogsTest, AWeighedItemGoesInAsTheQuantityTypedInItsUnitOrSubUnit) {
  const struct {
    const char* name;
    const char* unit;
    const char* toggle;  // empty: stay in the sell unit
    const char* text;
    double added;
  } cases[] = {
      {"grams of a kg item", "KGS", "g", "250", 0.25},
      {"a comma decimal", "KGS", "", "0,75", 0.75},
      {"millilitres of a litre item", "LTR", "ml", "330", 0.33},
      {"kilograms of a gram item", "GRM", "kg", "1.5", 1500},
  };
  // Earlier cases leave their lines in the same cart. Each case adds an item of its own, so its
  // sum still starts at 0.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const Item item = addItem(QString::fromUtf8(test.name), 80, test.unit);
    startAdding(item);
    QtyEntryDialog* dialog = nullptr;
    // shownDialog passes over hidden dialogs, so one closed by the previous case is not picked up
    // even if it is still a child of the host.
    ASSERT_EVENTUALLY((dialog = shownDialog<QtyEntryDialog>()) != nullptr);
    EXPECT_EQ(dialog->quantityField()->text(), "1");
    EXPECT_EQ(dialog->quantityField()->selectedText(), "1");  // typing replaces it
    if (*test.toggle) {
      for (QPushButton* toggle : dialog->unitToggles()) {
        if (toggle->text() == test.toggle) toggle->click();
      }
    }
    typeInto(dialog->quantityField(), test.text);
    // Text and Enter are sent as signals here, which tests the unit conversion apart from key
    // timing. For the gram item, 1.5 typed in kg becomes 1.5 x 1000 = 1500.
    emit dialog->quantityField()->returnPressed();
    ASSERT_EVENTUALLY(quantityInCart(item.id) > 0);
    EXPECT_DOUBLE_EQ(quantityInCart(item.id), test.added);
  }
}

// A person types with pauses between the keys; a scanner sends its code in one burst.
void typeByHand(QLineEdit* field, const QString& text, FakeClock& clock) {
  for (const QChar key : text) {
    // The clock moves before every key, and again before Return, so each gap is 150 ms. Typing
    // "1.25" takes five steps, 750 ms of fake time, without any real waiting.
    clock.advance(std::chrono::milliseconds(150));
    QTest::keyClick(field, key.toLatin1());
  }
  clock.advance(std::chrono::milliseconds(150));
  QTest::keyClick(field, Qt::Key_Return);
}

// One dialog stays open through all the refusals. Each of them must leave it visible with its own
// message, and the last entry shows that it still accepts a good quantity.
TEST_F(AddItemDialogsTest, AScanIntoTheWeightFieldAndAQuantityNoCounterSellsAreRefused) {
  const Item rice = addItem("Rice", 80, "KGS");
  startAdding(rice);
  QtyEntryDialog* dialog = nullptr;
  ASSERT_EVENTUALLY((dialog = shownDialog<QtyEntryDialog>()) != nullptr);
  // The test does not advance the clock here, so the 13 digits and the Return carry no typing
  // pauses and are taken for a scan. The refusal also empties the field.
  QTest::keyClicks(dialog->quantityField(), QStringLiteral("8901003000004"));
  QTest::keyClick(dialog->quantityField(), Qt::Key_Return);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->errorText(), QStringLiteral("That was a scanned code, not a quantity: type the quantity"));
  EXPECT_EQ(dialog->quantityField()->text(), QString());

  typeByHand(dialog->quantityField(), QStringLiteral("250000"), *clock);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->errorText(), QStringLiteral("At most 100000 kg on one line"));
  // The register keeps a thousandth of a kilogram: a finer weight, typed in kilograms or in grams, is refused.
  const auto chooseUnit = [dialog](const char* unit) {
    for (QPushButton* toggle : dialog->unitToggles()) {
      if (toggle->text() == QLatin1String(unit)) toggle->click();
    }
  };
  // Both weights need a fourth decimal in kilograms: 1.2345 kg as typed, and 250.5 g as 0.2505 kg.
  for (const auto& [unit, typed] : {std::pair{"kg", "1.2345"}, std::pair{"g", "250.5"}}) {
    SCOPED_TRACE(typed);
    chooseUnit(unit);
    // Cleared after the unit is chosen, because switching units converts the text already in the
    // field.
    dialog->quantityField()->clear();
    typeByHand(dialog->quantityField(), QString::fromLatin1(typed), *clock);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Enter the quantity to the thousandth of a kg"));
  }
  EXPECT_EQ(quantityInCart(rice.id), 0);
  // Back to kilograms first, or 1.25 would be read as grams.
  chooseUnit("kg");
  dialog->quantityField()->clear();
  typeByHand(dialog->quantityField(), QStringLiteral("1.25"), *clock);
  ASSERT_EVENTUALLY(quantityInCart(rice.id) > 0);
  EXPECT_DOUBLE_EQ(quantityInCart(rice.id), 1.25);
}

TEST_F(AddItemDialogsTest, TheArrowOfAWeighedLineOpensItsDialogOnTheLinesQuantity) {
  const Item rice = addItem("Rice", 80, "KGS");
  cart()->addItem(rice, 0.25);
  settle();
  // The host owns the view. The fixture destroys the host before the container, so the view never
  // outlives the container it was given.
  auto* view = new CartView(*container, host.get());
  view->show();
  ASSERT_EVENTUALLY(view->lineRows().size() == 1u);
  // Finds the row again on each call, so no row pointer is kept across a cart change. It returns
  // null when no dialog appears, and the caller asserts on that, since gtest's ASSERT macros
  // cannot be used in a function that returns a value.
  const auto openDialogOf = [&](const char* control) -> QtyEntryDialog* {
    QTest::mouseClick(view->lineRows().at(0)->findChild<QAbstractButton*>(QLatin1String(control)), Qt::LeftButton);
    QtyEntryDialog* dialog = nullptr;
    waitUntil([&] { return (dialog = shownDialog<QtyEntryDialog>()) != nullptr; });
    return dialog;
  };
  QtyEntryDialog* dialog = openDialogOf("lineUp");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->quantityField()->text(), QStringLiteral("0.25"));
  EXPECT_EQ(dialog->quantityField()->selectedText(), QStringLiteral("0.25"));
  QTest::keyClick(dialog->quantityField(), Qt::Key_Return);
  // The dialog has to close before the quantity is read; the line held 0.25 all along, so the
  // value alone would not show that Enter was handled.
  ASSERT_EVENTUALLY(shownDialog<QtyEntryDialog>() == nullptr);
  EXPECT_DOUBLE_EQ(cartState().items.at(0).quantity, 0.25) << "Enter keeps the weight the line had";

  dialog = openDialogOf("lineQuantity");
  ASSERT_NE(dialog, nullptr);
  // The old weight opens selected, so these keys replace it and the line becomes 0.5.
  typeByHand(dialog->quantityField(), QStringLiteral("0.5"), *clock);
  ASSERT_EVENTUALLY(cartState().items.at(0).quantity == 0.5);
}

TEST_F(AddItemDialogsTest, TheDialogShowsUnitPriceAndSummaryAndRefusesWhatIsNoQuantity) {
  const Item rice = addItem("Rice", 80, "KGS");
  // Built directly, without the add flow, so the test can call switchSub and submit and read
  // chosen() itself. As a local it is destroyed before its parent host, which then no longer lists
  // it as a child.
  QtyEntryDialog dialog(*container, rice, {}, 1, host.get());
  dialog.show();
  EXPECT_EQ(dialog.fieldLabelText(), "Quantity (kg)");
  ASSERT_EQ(dialog.unitToggles().size(), 2u);
  EXPECT_EQ(dialog.priceText(), "Price: ₹80.00 / kg");
  EXPECT_EQ(dialog.summaryText(), "Line total: ₹80.00");

  // Switching converts the amount and does not reset it: 1 kg becomes 1000 g. The total follows
  // the unit too, as 250 g at ₹80 per kg is 0.25 x 80 = ₹20.
  dialog.switchSub(1);
  EXPECT_EQ(dialog.quantityField()->text(), "1000");
  typeInto(dialog.quantityField(), "250");
  EXPECT_EQ(dialog.summaryText(), "250 g • ₹20.00");
  typeInto(dialog.quantityField(), "500");
  // 500 g must survive the trip to 0.5 kg and back unchanged.
  dialog.switchSub(0);
  EXPECT_EQ(dialog.quantityField()->text(), "0.5");
  dialog.switchSub(1);
  EXPECT_EQ(dialog.quantityField()->text(), "500");

  // The message names the unit in use, which is grams since the last switch.
  for (const char* wrong : {"", ".", "0"}) {
    SCOPED_TRACE(wrong);
    typeInto(dialog.quantityField(), wrong);
    dialog.submit();
    EXPECT_EQ(dialog.errorText(), "Enter a valid g amount");
    EXPECT_TRUE(dialog.isVisible());
  }
  typeInto(dialog.quantityField(), "2");
  EXPECT_EQ(dialog.errorText(), "");  // a change clears it
  // The refused submits chose nothing, and typing a valid 2 chooses nothing either until it is
  // submitted.
  EXPECT_FALSE(dialog.chosen().has_value());
}

TEST_F(AddItemDialogsTest, PresetsAreOfferedAndAPickedOneGoesInAtItsPrice) {
  const Item eggs = addItem("Eggs", 8);
  // sortOrder fixes the order of the buttons, which the checks below rely on by index.
  for (const auto& [quantity, price, order] : {std::tuple{6.0, 45.0, 0}, std::tuple{12.0, 85.0, 1}}) {
    ItemPricePresetsCompanion preset;
    preset.itemId = eggs.id;
    preset.quantity = quantity;
    preset.price = price;
    preset.sortOrder = order;
    await(db()->insert(db()->itemPricePresets(), std::move(preset)));
  }
  startAdding(eggs);
  QtyEntryDialog* dialog = nullptr;
  ASSERT_EVENTUALLY((dialog = shownDialog<QtyEntryDialog>()) != nullptr);
  ASSERT_EQ(dialog->presetButtons().size(), 2u);
  EXPECT_EQ(dialog->presetButtons()[0]->text(), "6 nos\n₹45.00");
  EXPECT_TRUE(dialog->unitToggles().empty());
  EXPECT_FALSE(dialog->quantityField()->hasFocus());
  dialog->presetButtons()[1]->click();
  ASSERT_EVENTUALLY_EQ(cartState().items.size(), 1u);
  // The line carries the preset's own price of 85, not 12 x 8 = 96, and presetQuantity records the
  // 12 pieces it covers.
  EXPECT_DOUBLE_EQ(cartState().items[0].item.price, 85);
  EXPECT_EQ(cartState().items[0].presetQuantity, 12);
}

// Covers both prompts of the add flow and two ways out of them: the cancel button of the quantity
// dialog and reject() on the add-on picker.
TEST_F(AddItemDialogsTest, CancelledPromptsAddNothing) {
  const Item rice = addItem("Rice", 80, "KGS");
  const Item pizza = addItem("Pizza", 200);
  ItemModifiersCompanion cheese;
  cheese.itemId = pizza.id;
  cheese.name = QStringLiteral("Cheese");
  cheese.extraPrice = 30;
  await(db()->insert(db()->itemModifiers(), std::move(cheese)));

  startAdding(rice);
  QtyEntryDialog* weight = nullptr;
  ASSERT_EVENTUALLY((weight = shownDialog<QtyEntryDialog>()) != nullptr);
  weight->findChild<QPushButton*>("cancel")->click();
  startAdding(pizza);
  ItemModifierPicker* picker = nullptr;
  ASSERT_EVENTUALLY((picker = shownDialog<ItemModifierPicker>()) != nullptr);
  picker->reject();
  // That nothing was added cannot be polled for, so pending work is run to its end before the cart
  // is checked.
  settle();
  EXPECT_TRUE(cartState().items.empty());
}

TEST_F(AddItemDialogsTest, TickedAddOnsGoOnTheLineWithTheirPrices) {
  const Item pizza = addItem("Pizza", 200);
  for (const auto& [name, price] : {std::pair{"Cheese", 30.0}, std::pair{"Olives", 20.0}, std::pair{"Chilli", 5.0}}) {
    ItemModifiersCompanion modifier;
    modifier.itemId = pizza.id;
    modifier.name = QString::fromUtf8(name);
    modifier.extraPrice = price;
    await(db()->insert(db()->itemModifiers(), std::move(modifier)));
  }
  startAdding(pizza);
  ItemModifierPicker* picker = nullptr;
  ASSERT_EVENTUALLY((picker = shownDialog<ItemModifierPicker>()) != nullptr);
  ASSERT_EQ(picker->rows().size(), 3u);
  EXPECT_EQ(picker->rows()[0]->text(), "Cheese\n+ ₹30.00");
  picker->rows()[0]->setChecked(true);
  picker->rows()[1]->setChecked(true);
  // The button counts the ticked rows only: 200 + 30 + 20 = 250, with Chilli's 5 left out.
  EXPECT_EQ(picker->addButton()->text(), "Add • ₹250.00");
  picker->addButton()->click();
  ASSERT_EVENTUALLY_EQ(cartState().items.size(), 1u);
  const CartItem& line = cartState().items[0];
  ASSERT_EQ(line.modifiers.size(), 2u);
  EXPECT_EQ(line.modifiers[0].name, "Cheese");
  EXPECT_EQ(line.modifiers[1].name, "Olives");
  EXPECT_EQ(line.total(), rs("250"));
}

TEST(BillDiscountRules, TheFieldBecomesOneAmountWithinTheItemsTotalOrIsRefused) {
  const struct {
    const char* text;
    bool percentage;
    const char* total;
    std::optional<const char*> amount;  // none: refused with a word
  } cases[] = {
      {"10", true, "500", "50"},        {"150", true, "500", "500"},     {"600", false, "500", "500"},
      {" 12.5 ", false, "500", "12.50"}, {"12.5", true, "99.99", "12.50"}, {"", true, "500", "0"},
      {"12.345", false, "500", {}},     {"33.333", true, "100", {}},     {"10,5", false, "500", {}},
      {"1o", true, "500", {}},          {"abc8o", false, "500", {}},     {"-5", false, "500", {}},
      {"-5", true, "500", {}},          {"1e3", false, "5000", {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.text) + (test.percentage ? " %" : " amount"));
    const BillDiscountEntry entry = billDiscountAmount(test.text, test.percentage, rs(test.total));
    if (test.amount) {
      EXPECT_EQ(entry.amount, rs(*test.amount));
    } else {
      EXPECT_EQ(entry.amount, std::nullopt);
      EXPECT_FALSE(entry.error.isEmpty());
    }
  }
}

TEST_F(RegisterDialogsTest, TheBillDiscountDialogSetsTheCartsDiscount) {
  showBillDiscountDialog(host.get(), *container);
  // Gives a dialog time to appear before the check that there is none.
  settle();
  EXPECT_EQ(shownDialog<BillDiscountDialog>(), nullptr);  // an empty cart has nothing to discount

  // The cart starts with a discount of 50, so the field must open on it, and a refused entry can
  // be seen to leave it alone.
  ASSERT_TRUE(cart()->replaceCartContents({typedLine("Thali", 500)}, rs("50")));
  showBillDiscountDialog(host.get(), *container);
  BillDiscountDialog* dialog = nullptr;
  ASSERT_EVENTUALLY((dialog = shownDialog<BillDiscountDialog>()) != nullptr);
  EXPECT_EQ(dialog->field()->text(), "50.00");
  dialog->field()->setText("-5");
  dialog->apply();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->errorText(), "The discount cannot be below zero");
  EXPECT_EQ(cartState().discount, rs("50"));

  dialog->setPercentage(true);
  dialog->field()->setText("1o");
  dialog->apply();
  EXPECT_TRUE(dialog->isVisible()) << "a percentage that is no number is never applied as 0";
  EXPECT_FALSE(dialog->errorText().isEmpty());
  EXPECT_EQ(cartState().discount, rs("50"));
  dialog->setPercentage(false);

  // Switching to percentage keeps the typed 10 as it stands. The third chip then replaces it with
  // 15, and 15 % of 500 gives the 75 checked last.
  dialog->field()->setText("10");
  dialog->setPercentage(true);
  EXPECT_EQ(dialog->field()->text(), "10");
  dialog->chips()[2]->click();
  EXPECT_EQ(dialog->field()->text(), "15");
  dialog->apply();
  EXPECT_EQ(cartState().discount, rs("75"));
}

// Only unreadable text falls back to 1. A readable 0 or -2 comes through as it is, which lets the
// dialog refuse a quantity below 1.
TEST(ManualItemRules, AQuantityThatIsNoWholeNumberCountsAsOne) {
  const struct {
    const char* text;
    int quantity;
  } cases[] = {{"3", 3}, {" 2 ", 2}, {"2.5", 1}, {"", 1}, {"abc", 1}, {"0", 0}, {"-2", -2}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    EXPECT_EQ(manualItemQuantity(test.text), test.quantity);
  }
}

TEST_F(RegisterDialogsTest, TheManualItemDialogAddsTheItemOfTheCodeInOneAdd) {
  addItem("Basmati Rice", 120, "KGS", "RICE-5");
  showManualItemDialog(host.get(), *container);
  // A QPointer turns null when its dialog is deleted, so the wait near the end can accept a dialog
  // that is either hidden or already gone.
  QPointer<ManualItemDialog> dialog;
  ASSERT_EVENTUALLY((dialog = shownDialog<ManualItemDialog>()) != nullptr);

  dialog->addToCart();
  EXPECT_EQ(dialog->errorText(), "Please enter a product code");
  dialog->codeField()->setText("ABC-1");
  // The lookup started by the new text finishes later; foundText is read only once it has.
  ASSERT_EVENTUALLY(!dialog->lookingUp());
  EXPECT_EQ(dialog->foundText(), "");
  dialog->addToCart();
  ASSERT_EVENTUALLY_EQ(dialog->errorText(), "Item not found with code: ABC-1");

  dialog->codeField()->setText("RICE-5");
  ASSERT_EVENTUALLY_EQ(dialog->foundText(), "Basmati Rice");
  EXPECT_EQ(dialog->errorText(), "");
  dialog->quantityField()->setText("0");
  dialog->addToCart();
  EXPECT_EQ(dialog->errorText(), "Quantity must be at least 1");
  // Stepping up from text that is no number gives 1, and stepping down stops at 1.
  dialog->quantityField()->setText("abc");
  dialog->increment();
  EXPECT_EQ(dialog->quantityField()->text(), "1");
  dialog->decrement();
  EXPECT_EQ(dialog->quantityField()->text(), "1");
  // 2 stepped up once is the 3 expected on the cart line.
  dialog->quantityField()->setText("2");
  dialog->increment();
  dialog->addToCart();
  // A kilogram item goes in with the typed count, without the weight dialog.
  ASSERT_EVENTUALLY_EQ(cartState().items.size(), 1u);
  EXPECT_DOUBLE_EQ(cartState().items[0].quantity, 3);
  ASSERT_EVENTUALLY(!dialog || !dialog->isVisible());
  EXPECT_EQ(shownDialog<QtyEntryDialog>(), nullptr);
}

TEST_F(RegisterDialogsTest, TheUpiDialogShowsTheBillsLinkAndOnlyAClickConfirms) {
  // The stored profile must be loaded first, because the copy saved below starts from what is read
  // here.
  await(container->notifier(shopProfileProvider)->loaded());
  ShopProfile profile = container->read(shopProfileProvider);
  await(container->notifier(shopProfileProvider)
            ->saveProfile(profile.copyWith({.shopName = QStringLiteral("Corner Shop"), .upiId = QStringLiteral("corner@okbank")})));
  // Shared with the coroutine, so the answer still has a place to go if a failed ASSERT ends the
  // test early. An empty optional means not answered yet, which differs from an answer of false.
  auto confirmed = std::make_shared<std::optional<bool>>();
  // Everything the coroutine needs is passed as a parameter and so kept in its frame; captures
  // would live in the lambda object and could be gone when it resumes.
  auto ask = [](QWidget* host, ProviderContainer* container,
                std::shared_ptr<std::optional<bool>> answer) -> Task<void> {
    *answer = co_await showUpiPaymentDialog(host, *container, rs("180.40"));
  };
  spawn(ask(host.get(), container.get(), confirmed));
  UpiPaymentDialog* dialog = nullptr;
  ASSERT_EVENTUALLY((dialog = shownDialog<UpiPaymentDialog>()) != nullptr);
  const QString link = buildUpiPaymentUri("corner@okbank", "Corner Shop", rs("180.40"), QStringLiteral("Bill at Corner Shop"));
  EXPECT_EQ(dialog->link(), link);
  EXPECT_TRUE(dialog->link().contains("am=180.40"));
  // Reads the link back out of the drawn code, so the picture is checked as well as the text
  // behind it.
  EXPECT_EQ(decodedQr(dialog->findChild<QWidget*>("upiQr")), link);

  // A scanner's Enter must not take the payment as received.
  for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
    // Sent to the widget with the focus, where a scanner's keys would land, or to the dialog if
    // none has it. Both the main Return and the keypad Enter are tried.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, &press);
  }
  // Lets a wrongly accepted payment reach the answer before the check that there is none.
  QApplication::processEvents();
  EXPECT_FALSE(confirmed->has_value());
  EXPECT_TRUE(dialog->isVisible());
  dialog->receivedButton()->click();
  ASSERT_EVENTUALLY(confirmed->has_value());
  EXPECT_TRUE(**confirmed);
}

TEST(UpiQrRules, TheQrNeedsAnIdShapedNameAtBank) {
  const struct {
    const char* id;
    bool shown;
  } cases[] = {{"corner@okbank", true}, {" corner@okbank ", true}, {"", false}, {"corner@ok1bank", false},
               {"corner", false}};
  // Outer spaces are tolerated, but an id without @ or with a digit in the bank part gets no QR.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.id);
    ShopProfile profile;
    profile.upiId = test.id;
    EXPECT_EQ(canShowUpiQr(profile), test.shown);
  }
  ShopProfile unnamed;
  unnamed.upiId = "corner@okbank";
  // Without a shop name the link carries only payee id, amount and currency. The @ is escaped as
  // %40 and 10 is written as 10.00.
  EXPECT_EQ(upiLinkForShop(unnamed, rs("10")), "upi://pay?pa=corner%40okbank&am=10.00&cu=INR");
}

}  // namespace
}  // namespace morvado::testing
