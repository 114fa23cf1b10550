// The register billing a dining table as a cashier works it: the table's
// name stays readable in the cart, its chip and the customer bar open from a
// click on their text, and Ctrl+Delete brings back the order the table saved.
#include "kitchen/table_register_fixture.h"
#include "core/widgets/copyable_app_scope.h"
#include "core/widgets/elided_label.h"
#include "features/billing/presentation/billing_screen.h"
#include "features/billing/presentation/cart_view.h"
#include "features/billing/presentation/customer_tagging_bar.h"
#include "features/billing/presentation/customer_tagging_sheet.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/kitchen/presentation/billing_table_selector.h"
#include "features/settings/data/customer_module_settings.h"
#include "support/clipped_texts.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace morvado::testing {
namespace {

class RegisterTableTest : public TableRegisterTest {
 protected:
  BillingScreen* openRegister() {
    auto* screen = new BillingScreen(*container, std::nullopt, [](const QString&) {}, host.get());
    screen->resize(1000, 700);
    screen->show();
    return screen;
  }
  std::optional<QString> selectedTable() { return container->read(selectedBillingTableIdProvider); }
  // Ctrl+Delete as the cashier presses it, answered with "Clear".
  void clearWithCtrlDelete(BillingScreen* screen) {
    QTest::keyClick(screen, Qt::Key_Delete, Qt::ControlModifier);
    QDialog* question = nullptr;
    ASSERT_EVENTUALLY((question = host->findChild<QDialog*>(QStringLiteral("clearCartConfirm"))) != nullptr &&
                      question->isVisible());
    for (QPushButton* button : question->findChildren<QPushButton*>()) {
      if (button->text() == QStringLiteral("Clear")) QTest::mouseClick(button, Qt::LeftButton);
    }
  }
  static QLabel* labelShowing(const QWidget* root, const QString& text) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
      if (label->isVisible() && label->text() == text) return label;
    }
    return nullptr;
  }
};

TEST_F(RegisterTableTest, CtrlDeleteOnATableBringsBackItsSavedOrderAndDropsOnlyWhatWasAddedSince) {
  BillingScreen* screen = openRegister();
  bill(QStringLiteral("t3"));
  fill({{.item = tea, .quantity = 2}});
  await(tables()->flushRegister());  // what the kitchen and the table know: two teas
  fill({{.item = tea, .quantity = 2}, {.item = dosa, .quantity = 1}});

  clearWithCtrlDelete(screen);
  ASSERT_EVENTUALLY_EQ(linesOf(cartState().items), QStringList{"Tea 2"});
  EXPECT_EQ(selectedTable(), QStringLiteral("t3"));
  EXPECT_EQ(linesOf(sessionLines(QStringLiteral("t3"))), QStringList{"Tea 2"}) << "the saved order is kept";

  // A table that saved nothing: the cart empties, the table stays chosen.
  bill(QStringLiteral("t4"));
  fill({{.item = coffee, .quantity = 1}});
  clearWithCtrlDelete(screen);
  ASSERT_EVENTUALLY(cartState().items.empty());
  EXPECT_EQ(selectedTable(), QStringLiteral("t4"));
  delete screen;
}

TEST_F(RegisterTableTest, TheOpenTablesNameAndTheCartTitleStayWhole) {
  CartView view(*container, host.get());
  view.resize(400, 600);  // the register's cart column
  view.show();
  bill(QStringLiteral("t5"));
  fill({{.item = tea, .quantity = 1}});
  await(tables()->flushRegister());
  auto* chip = view.findChild<BillingTableSelector*>();
  ASSERT_EVENTUALLY_EQ(chip->shownText(), QStringLiteral("Table 5 · Running"));
  ASSERT_NE(labelShowing(&view, QStringLiteral("Current Bill")), nullptr);
  const auto* name = view.findChild<ElidedLabel*>(QStringLiteral("tableChipLabel"));
  ASSERT_TRUE(name->isVisible());
  EXPECT_FALSE(name->isElided()) << name->text().toStdString();
  EXPECT_TRUE(clippedTexts(&view).empty());
}

TEST_F(RegisterTableTest, TheTableChipAndTheCustomerBarOpenFromAClickOnTheirText) {
  await(container->notifier(customerModuleEnabledProvider)->setEnabled(true));
  // The app makes the text of its labels selectable; that must not take the chips' clicks.
  new CopyableAppScope(host.get());
  CartView view(*container, host.get());
  view.resize(400, 600);
  view.show();
  QApplication::processEvents();

  auto* chip = view.findChild<BillingTableSelector*>();
  QLabel* chipText = view.findChild<ElidedLabel*>(QStringLiteral("tableChipLabel"));
  ASSERT_TRUE(chip && chipText && chipText->isVisible());
  QTest::mouseClick(chipText, Qt::LeftButton, {}, chipText->rect().center());
  QMenu* menu = nullptr;
  ASSERT_EVENTUALLY((menu = chip->findChild<QMenu*>(QStringLiteral("tableMenu"))) != nullptr && menu->isVisible());
  menu->close();

  auto* bar = view.findChild<BillingCustomerBar*>();
  ASSERT_TRUE(bar && bar->isVisible());
  QLabel* barText = labelShowing(bar, QStringLiteral("Select contact"));
  ASSERT_NE(barText, nullptr);
  QTest::mouseClick(barText, Qt::LeftButton, {}, barText->rect().center());
  CustomerPickerSheet* sheet = nullptr;
  ASSERT_EVENTUALLY((sheet = shownDialog<CustomerPickerSheet>()) != nullptr);
  sheet->reject();
}

}  // namespace
}  // namespace morvado::testing
