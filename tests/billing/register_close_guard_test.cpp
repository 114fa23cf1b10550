// Closing the register's window with lines in a counter cart asks first; an
// empty cart closes at once, and a table's cart is stored and closes without a
// question. The close goes through a real engine and its window manager
// plugin, offered as the host's window procedure offers it.
#include "core/services/platform_channel.h"
#include "core/utils/run_task.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/presentation/close_with_cart_dialog.h"
#include "features/billing/presentation/register_close_guard.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/billing/data/held_cart_codec.h"
#include "features/kitchen/data/billing_table_switch.h"
#include "features/kitchen/data/dining_tables_notifier.h"
#include "features/settings/data/table_management_settings.h"
#include "running_engine.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <chrono>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::EngineWindow;
using testing::RunningEngine;

// The fixture runs the close guard against a live engine: the container gets the engine's
// messenger, a fake clock and a temporary app folder, and the guard is started with `shell`, a
// child of the engine's window. The tests change the cart through the container, read with
// `consulted()` whether closes are being held back, then call `askToClose()`. That returns true
// when the window closes at once and false when the close is held, in which case the test waits
// for a question or for the window to close later.
class RegisterCloseGuardTest : public ::testing::Test {
 protected:
  RegisterCloseGuardTest() {
    std::vector<ProviderOverride> overrides = folder.overrides();
    overrides.push_back(clockProvider.overrideWithValue(clock));
    overrides.push_back(platformMessengerProvider.overrideWithValue(engine.messenger()));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    testing::await(container->read(preferencesProvider)->load());
    window.show();
    startRegisterCloseGuard(*container, shell);
  }

  // The body runs before the members are destroyed, so `shell` goes while the container, window
  // and engine still exist, and the short wait lets pending events run. Deleting it here also
  // takes it off its parent's child list, so `window` does not delete it again.
  ~RegisterCloseGuardTest() override {
    delete shell;
    QTest::qWait(20);
  }

  void addLine() {
    clock->advance(std::chrono::seconds(1));  // not a scanner's double read of the same code
    container->notifier(billingControllerProvider)
        ->addItem(Item{.id = 1, .name = QStringLiteral("Tea"), .categoryId = 1, .price = 10, .isActive = true});
    ASSERT_EVENTUALLY_EQ(container->read(billingControllerProvider).items.size(), 1u);
  }

  // What the plugin was last told; the question is sent before this one, so it is answered after it.
  bool consulted() {
    PlatformChannel windowManager(engine.messenger(), "morvado/window_manager");
    return runTaskToCompletion(windowManager.invokeMethod("isPreventClose")) == vitrail::EncodableValue(true);
  }

  // A dialog is a top-level widget even when it has a parent, so the search covers the whole
  // application. Hidden dialogs are skipped: one that was answered but not yet deleted counts as
  // gone.
  static CloseWithCartDialog* question() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<CloseWithCartDialog*>(widget); dialog != nullptr && dialog->isVisible()) {
        return dialog;
      }
    }
    return nullptr;
  }

  // Counts them all, because `question()` stops at the first and would not reveal a second dialog.
  static int questionsShown() {
    int shown = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      shown += qobject_cast<CloseWithCartDialog*>(widget) != nullptr && widget->isVisible() ? 1 : 0;
    }
    return shown;
  }

  // `dialog` must not be null, so callers first wait for `question()` to return one.
  static void click(QDialog* dialog, const QString& text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
      if (button->text() == text) return QTest::mouseClick(button, Qt::LeftButton);
    }
    FAIL() << "no button " << text.toStdString();
  }

  // Members are destroyed in reverse order, so the engine, declared first, outlives the window and
  // the container that use it.
  RunningEngine engine;
  testing::TempAppFolder folder;
  std::shared_ptr<testing::FakeClock> clock = std::make_shared<testing::FakeClock>();
  std::unique_ptr<ProviderContainer> container;
  EngineWindow window{engine};
  QWidget* shell = new QWidget(&window);
};

TEST_F(RegisterCloseGuardTest, AnEmptyCartClosesAtOnceWithoutAQuestion) {
  EXPECT_FALSE(consulted());
  EXPECT_TRUE(window.askToClose());
  EXPECT_EQ(window.timesClosed(), 1);
  // A question could appear a little after the close, so events run for a while before checking
  // that there is none.
  QTest::qWait(50);
  EXPECT_EQ(question(), nullptr);
}

TEST_F(RegisterCloseGuardTest, ACartWithLinesAsksAndKeepsSellingUntilTheCashierChoosesToClose) {
  addLine();
  ASSERT_TRUE(consulted());
  EXPECT_FALSE(window.askToClose());
  ASSERT_EVENTUALLY(question() != nullptr);
  EXPECT_EQ(question()->findChild<QLabel*>(QStringLiteral("closeText"))->text(),
            QStringLiteral("The current bill has 1 item. The cart is not saved: closing now loses it."));
  EXPECT_FALSE(window.askToClose()) << "a second close while the question shows";
  QTest::qWait(50);
  EXPECT_EQ(questionsShown(), 1);

  click(question(), QStringLiteral("Keep selling"));
  ASSERT_EVENTUALLY(question() == nullptr);
  QTest::qWait(50);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.timesClosed(), 0);
  EXPECT_EQ(container->read(billingControllerProvider).items.size(), 1u);

  // Declining once does not settle later closes: the next attempt is held and asked about again.
  EXPECT_FALSE(window.askToClose());
  ASSERT_EVENTUALLY(question() != nullptr);
  click(question(), QStringLiteral("Close and lose the cart"));
  ASSERT_EVENTUALLY_EQ(window.timesClosed(), 1);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(RegisterCloseGuardTest, ACartEmptiedAgainClosesAtOnceAndTheGuardGoneAsksNothing) {
  addLine();
  container->notifier(billingControllerProvider)->clearCart();
  EXPECT_FALSE(consulted());
  EXPECT_TRUE(window.askToClose());

  // The first close hid the window. It is shown again and its count carries on, hence 2 at the
  // end.
  window.show();
  addLine();
  ASSERT_TRUE(consulted());
  delete shell;
  // The destructor deletes `shell` too; null makes that a no-op instead of a second delete.
  shell = nullptr;
  EXPECT_FALSE(consulted()) << "nobody is left to answer the question";
  EXPECT_TRUE(window.askToClose());
  EXPECT_EQ(window.timesClosed(), 2);
}

// The table's order is its cart: what the last second rang up is written as the
// window closes, and nothing is asked.
TEST_F(RegisterCloseGuardTest, ATablesCartIsStoredAndTheWindowClosesWithoutAQuestion) {
  testing::await(container->notifier(tableManagementEnabledProvider)->setEnabled(true));
  ASSERT_EVENTUALLY_EQ(container->read(diningTablesProvider).size(), 6u);
  testing::await(switchBillingTable(*container, QStringLiteral("t3")));
  addLine();
  ASSERT_TRUE(consulted());
  // The close is held although no question follows: the window closes by itself afterwards, which
  // the next line waits for.
  EXPECT_FALSE(window.askToClose());
  ASSERT_EVENTUALLY_EQ(window.timesClosed(), 1);
  EXPECT_EQ(question(), nullptr);
  // Read without polling once the window has closed, so the order must already have been written
  // by then.
  const std::optional<HeldBill> session =
      testing::await(container->read(heldBillsRepositoryProvider)->sessionForTable(QStringLiteral("t3")));
  ASSERT_TRUE(session);
  const std::vector<CartItem> stored = HeldCartCodec::decode(session->itemsJson);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].item.name, QStringLiteral("Tea"));
}

}  // namespace
}  // namespace morvado
