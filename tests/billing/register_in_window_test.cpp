// The register inside the real window, driven by keys and clicks only: its
// function keys after a dialog and after coming in from the rail, and the
// checkout page once its bill is done.
#include "core/l10n/currency_notifier.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/presentation/checkout_page.h"
#include "features/billing/presentation/billing_routes.h"
#include "features/dashboard/presentation/shell_layout/shell_layout.h"
#include "features/dashboard/presentation/shell_layout/shell_nav_button.h"
#include "app/pos_app.h"
#include "support/real_window.h"
#include "support/settle_events.h"
#include "support/visible_widgets.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::RealWindow;
using testing::settle;

class RegisterInWindow : public ::testing::TestWithParam<QSize> {
 protected:
  const BillingState& cart() { return window.container().read(billingControllerProvider); }

  // The dialog in front of the register, if one is open.
  static QWidget* dialogInFront() { return QApplication::activeModalWidget(); }

  bool opensAndClosesWithEscape(int key) {
    window.typeKey(key);
    if (!testing::waitUntil([] { return dialogInFront() != nullptr; }, 5000)) return false;
    window.typeKey(Qt::Key_Escape);
    return testing::waitUntil([] { return dialogInFront() == nullptr; }, 5000);
  }

  ShellNavButton* railButton(int index) {
    auto* app = qobject_cast<PosApp*>(window.root().bootstrap()->current());
    auto* shell = app ? dynamic_cast<ShellLayout*>(app->routerView()->shellFrame()) : nullptr;
    return shell ? shell->navButtons().at(static_cast<std::size_t>(index)) : nullptr;
  }

  RealWindow window{GetParam()};
};

TEST_P(RegisterInWindow, F1AnswersAgainAfterItsDialogClosedWithEscape) {
  ASSERT_TRUE(window.ready());
  window.go(billingLocation());
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(opensAndClosesWithEscape(Qt::Key_F1));
  }
}

TEST_P(RegisterInWindow, ComingInFromTheRailAScanAndTheFunctionKeysWork) {
  ASSERT_TRUE(window.ready());
  window.addItem(QStringLiteral("Tea"), 146, QStringLiteral("NOS"), QStringLiteral("8901234567890"));
  ShellNavButton* billing = railButton(1);
  ASSERT_NE(billing, nullptr);
  QTest::mouseClick(billing, Qt::LeftButton);
  ASSERT_EVENTUALLY(window.router().location() == billingLocation() && window.page() && window.page()->isVisible());
  settle();
  window.scan(QStringLiteral("8901234567890"));
  ASSERT_EVENTUALLY_EQ(cart().items.size(), 1u);
  EXPECT_TRUE(opensAndClosesWithEscape(Qt::Key_F1)) << "F1 after the scan";
  window.typeKey(Qt::Key_F12);
  ASSERT_EVENTUALLY(testing::visibleDialog<QDialog>() && testing::visibleDialog<QDialog>()->findChild<CheckoutPage*>());
}

// Once "Complete Transaction" has saved the bill, the page in front shows that bill or is gone.
TEST_P(RegisterInWindow, TheCheckoutPageNeverShowsAnEmptiedCartAfterItsBill) {
  ASSERT_TRUE(window.ready());
  window.addItem(QStringLiteral("Tea"), 146, QStringLiteral("NOS"), QStringLiteral("8901234567890"));
  window.go(billingLocation());
  const struct {
    const char* name;
    std::vector<const char*> keys;  // on the cash keypad, or a chip
    bool change;                    // 54.00 is due
  } cases[] = {{"two hundred tendered", {"2", "0", "0"}, true}, {"the exact amount", {"Exact"}, false}};
  for (const auto& sale : cases) {
    SCOPED_TRACE(sale.name);
    window.scan(QStringLiteral("8901234567890"));
    ASSERT_EVENTUALLY_EQ(cart().items.size(), 1u);
    window.typeKey(Qt::Key_F12);
    CheckoutPage* page = nullptr;
    ASSERT_EVENTUALLY(testing::visibleDialog<QDialog>() &&
                      (page = testing::visibleDialog<QDialog>()->findChild<CheckoutPage*>()) != nullptr);
    const QPointer<CheckoutPage> shown(page);
    for (const char* key : sale.keys) {
      QAbstractButton* button = testing::visibleButton(page, QString::fromUtf8(key));
      ASSERT_NE(button, nullptr) << key;
      QTest::mouseClick(button, Qt::LeftButton);
    }
    QTest::mouseClick(page->completeButton(), Qt::LeftButton);
    // Without a printer the bill's PDF is offered over whatever is in front.
    ASSERT_EVENTUALLY(cart().items.empty() && dialogInFront() != nullptr &&
                      !dialogInFront()->findChild<CheckoutPage*>());
    settle();
    if (shown && shown->isVisible()) {
      const CurrencyFormatter& money = window.container().read(currencyFormatterProvider);
      EXPECT_EQ(shown->titleText(), QStringLiteral("Checkout · Cash · ") + money.format(146, true));
      EXPECT_EQ(shown->changeBadgeText(), sale.change ? QStringLiteral("Change ") + money.format(54) : QString());
      EXPECT_FALSE(testing::showsText(shown, QStringLiteral("No items in cart")));
    }
    // Closing the offer closes the page under it.
    dialogInFront()->close();
    ASSERT_EVENTUALLY(dialogInFront() == nullptr);
    settle();
    EXPECT_FALSE(shown && shown->isVisible());
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, RegisterInWindow, ::testing::Values(QSize(1366, 768), QSize(1024, 600)),
                         testing::windowSizeName);

}  // namespace
}  // namespace morvado
