// The register's table controls and the table pages as the cashier sees them,
// in the real main window: the table menu's rows and stages, the narrow
// window's first tab, and one back control on each pushed table page.
#include "app/app_router.h"
#include "app/pos_app.h"
#include "core/router/pushed_page.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/presentation/billing_routes.h"
#include "features/billing/presentation/billing_screen.h"
#include "features/kitchen/data/billing_table_switch.h"
#include "features/kitchen/data/dining_tables_notifier.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/kitchen/data/table_overviews_provider.h"
#include "features/kitchen/data/table_service.h"
#include "features/kitchen/presentation/billing_table_selector.h"
#include "features/kitchen/presentation/kitchen_routes.h"
#include "features/kitchen/presentation/table_menu_row.h"
#include "features/billing/data/cart_lines.h"
#include "frame/register_fixture.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

namespace morvado::testing {
namespace {

// Each test calls startAt first: container() and shown() go through root, which is null until
// then. Every check runs against the whole app instead of a single widget.
class RegisterWindowTest : public ::testing::Test {
 protected:
  // The preferences are stored before the app starts, so the start already finds them. The method
  // returns once the register is the screen and all six tables are in, so callers can use table
  // ids at once.
  AppRoot& startAt(QSize size) {
    app.storePreferences(R"({"business_type_v1": "retail", "onboarding_welcome_tour_completed": true,
                             "table_management_enabled": true})");
    root = app.start(size);
    // The ASSERT macros return without a value, which a function returning a reference cannot do,
    // so they sit in a lambda. A failed one ends the lambda only: startAt still returns the root
    // and the test goes on.
    [&] {
      ASSERT_EVENTUALLY_EQ(root->bootstrap()->screen(), AppBootstrap::Screen::register_);
      ASSERT_EVENTUALLY_EQ(root->container().read(diningTablesProvider).size(), 6u);
    }();
    return *root;
  }
  ProviderContainer& container() { return root->container(); }
  // Table 3 runs an order; the register then bills Table 2.
  void seatTables() {
    // Table 3 has to be the billed table when the cart is filled, because that is how the order
    // becomes its own. Switching to Table 2 afterwards leaves the order behind on Table 3.
    await(switchBillingTable(container(), QStringLiteral("t3")));
    ASSERT_TRUE(container().notifier(billingControllerProvider)
                    ->replaceCartContents({{.item = customCartItem(-1, QStringLiteral("Dosa"), 60), .quantity = 1}},
                                          Money()));
    await(switchBillingTable(container(), QStringLiteral("t2")));
    container().read(goRouterProvider)->go(billingLocation());
  }
  // Gives the first visible widget of the type, or null. A widget inside a hidden parent does not
  // count as visible, so pages kept hidden in the window are passed over.
  template <class W>
  W* shown() {
    for (W* widget : root->findChildren<W*>()) {
      if (widget->isVisible()) return widget;
    }
    return nullptr;
  }
  // Back to the register, also from a page a control pushed over the page.
  void leavePushedPage() {
    // One page is popped per round, and the next round waits until another page or none is on top.
    // The limit of five ends the loop when a page does not go away.
    for (int pages = 0; pages < 5 && shown<PushedPage>() != nullptr; ++pages) {
      PushedPage* top = shown<PushedPage>();
      container().read(goRouterProvider)->pop();
      waitUntil([&] { return shown<PushedPage>() != top; });
    }
  }
  // How many controls of the page take the person back, whatever they look
  // like: each is pressed in turn on the page pushed anew, whatever it opens
  // is dismissed, and it counts when the page is gone.
  int backControlsOn(const QString& location) {
    // The number of controls is learned afresh on each push. With three controls the page is
    // pushed four times: indexes 0, 1 and 2 are pressed, and index 3 finds nothing left and
    // returns the count. A page that does not appear gives -1, which cannot pass for a count.
    int backs = 0;
    for (int index = 0;; ++index) {
      container().read(goRouterProvider)->push(location);
      PushedPage* page = nullptr;
      if (!waitUntil([&] { return (page = shown<PushedPage>()) != nullptr; })) return -1;
      // Events already queued by the push are handled before the controls are collected, so the
      // list is not taken from a half-built page.
      QApplication::processEvents();
      std::vector<QAbstractButton*> controls;
      for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->isEnabled()) controls.push_back(button);
      }
      if (index >= static_cast<int>(controls.size())) {
        leavePushedPage();
        return backs;
      }
      // A press may open a menu or dialog with an event loop of its own, and the code below would
      // then not go on. The timer fires inside such a loop too and closes it within about 20 ms.
      QTimer dismisser;
      dismisser.setInterval(20);
      QObject::connect(&dismisser, &QTimer::timeout, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      });
      dismisser.start();
      // Some controls act on the press and are rebuilt by it: the release goes to one still there.
      const QPointer<QAbstractButton> control = controls[index];
      QTest::mousePress(control, Qt::LeftButton, {}, control->rect().center());
      if (control) QTest::mouseRelease(control, Qt::LeftButton, {}, control->rect().center());
      // Back means that no pushed page is left at all, so a control that opens a further page is
      // not counted. Each control that does not go back costs the full half second.
      const bool left = waitUntil([&] { return shown<PushedPage>() == nullptr; }, 500);
      dismisser.stop();
      if (left) {
        ++backs;
      } else {
        // A page left open here would lie under the next push and falsify the next count.
        leavePushedPage();
      }
    }
  }

  RegisterFixture app;
  // Declared after app, so it is destroyed before it.
  std::unique_ptr<AppRoot> root;
};

TEST_F(RegisterWindowTest, TheTableMenuHasRows48HighWithEachTablesStageInSmallTypeInItsColour) {
  startAt({1366, 768});
  seatTables();
  BillingTableSelector* chip = nullptr;
  ASSERT_EVENTUALLY((chip = shown<BillingTableSelector>()) != nullptr && chip->shownText() == QStringLiteral("Table 2"));
  // The menu is opened only when the overview has Table 3 as occupied, since the row's stage is
  // checked once and not waited for.
  ASSERT_EVENTUALLY([&] {
    const std::optional<TableOverview> three = overviewOf(container().read(tableOverviewsProvider), QStringLiteral("t3"));
    return three && three->stage() == TableStage::occupied;
  }());
  QMenu* menu = chip->openMenu();
  ASSERT_EVENTUALLY(menu->isVisible());
  TableMenuRow* tableThree = nullptr;
  for (QAction* action : menu->actions()) {
    // The casts below are unchecked: they rest on each entry other than a separator being a widget
    // action with a TableMenuRow.
    if (action->isSeparator()) continue;
    EXPECT_EQ(menu->actionGeometry(action).height(), kTableMenuRowHeight) << action->text().toStdString();
    auto* row = static_cast<TableMenuRow*>(static_cast<QWidgetAction*>(action)->defaultWidget());
    if (action->text() == QStringLiteral("Table 3")) tableThree = row;
    if (action->text() == QStringLiteral("Table 4")) EXPECT_EQ(row->stageLabel(), nullptr) << "a free table";
  }
  ASSERT_NE(tableThree, nullptr);
  ASSERT_NE(tableThree->stageLabel(), nullptr);
  const QLabel* stage = tableThree->stageLabel();
  EXPECT_EQ(stage->text(), QStringLiteral("Running"));
  EXPECT_EQ(stage->palette().color(QPalette::WindowText), QColor(0xED, 0x89, 0x36));
  const QLabel* name = nullptr;
  for (const QLabel* label : tableThree->findChildren<QLabel*>()) {
    if (label->text() == QStringLiteral("Table 3")) name = label;
  }
  ASSERT_NE(name, nullptr);
  // QFontInfo gives the pixel size of the font really used, also where a font was set in points
  // and QFont::pixelSize would give -1.
  EXPECT_LT(QFontInfo(stage->font()).pixelSize(), QFontInfo(name->font()).pixelSize()) << "small type";

  // One click has to do both: bill the other table and close the menu.
  QTest::mouseClick(tableThree, Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(container().read(selectedBillingTableIdProvider), QStringLiteral("t3"));
  EXPECT_EQ(shown<QMenu>(), nullptr);
}

TEST_F(RegisterWindowTest, AtSevenHundredPixelsTheProductsTabNamesTheOpenTable) {
  startAt({700, 700});
  seatTables();
  QPushButton* products = nullptr;
  // The button is looked up again at each try, because it may not exist yet when the wait begins.
  ASSERT_EVENTUALLY((products = root->findChild<QPushButton*>(QStringLiteral("segment0"))) != nullptr &&
                    products->isVisible());
  ASSERT_EVENTUALLY_EQ(products->text(), QStringLiteral("Products · Table 2"));
  // With no table billed the tab has to drop the name and the dot before it.
  await(switchBillingTable(container(), std::nullopt));
  ASSERT_EVENTUALLY_EQ(products->text(), QStringLiteral("Products"));
}

TEST_F(RegisterWindowTest, ThePushedTablePagesShowOneBackControl) {
  startAt({1366, 768});
  for (const QString& location : {kitchenLocation(), tableManagementLocation()}) {
    // Exactly one is asked for: 0 would leave the cashier stuck, 2 would be a doubled control, and
    // -1 means the page did not open.
    EXPECT_EQ(backControlsOn(location), 1) << location.toStdString();
  }
}

}  // namespace
}  // namespace morvado::testing
