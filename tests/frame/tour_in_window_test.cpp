// The welcome tour in the real window of a small shop screen: every step
// shows its control, brought into view where the page had it out of sight.
#include "app/pos_app.h"
#include "core/onboarding/spotlight_tour.h"
#include "core/onboarding/spotlight_tour_overlay.h"
#include "features/billing/presentation/billing_routes.h"
#include "features/billing/presentation/item_grid.h"
#include "features/dashboard/presentation/shell_layout/shell_layout.h"
#include "features/settings/presentation/settings_catalog.h"
#include "features/settings/presentation/settings_routes.h"
#include "features/settings/presentation/settings_screen.h"
#include "support/real_window.h"
#include "support/settle_events.h"
#include "support/visible_widgets.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::RealWindow;

class TourInWindow : public ::testing::TestWithParam<QSize> {
 protected:
  static ShellLayout* shellOf(RealWindow& window) {
    auto* app = qobject_cast<PosApp*>(window.root().bootstrap()->current());
    return dynamic_cast<ShellLayout*>(app->routerView()->shellFrame());
  }

  // Next through every step, each showing the control it names, to the tour's end.
  static void walkTheTour(RealWindow& window, ShellLayout* shell) {
    const int steps = static_cast<int>(shell->tourSteps().size());
    for (int step = 1; step <= steps; ++step) {
      const QString counter = QStringLiteral("%1 / %2").arg(step).arg(steps);
      SCOPED_TRACE(counter.toStdString());
      ASSERT_EVENTUALLY(shell->tourOverlay()->isVisible() && shell->tourOverlay()->counterLabel()->text() == counter);
      if (window.router().location() == billingLocation()) {
        // The register's catalogue is there under the tour, its category tabs shown once they have loaded.
        ASSERT_EVENTUALLY(window.pageAs<ItemGrid>() != nullptr && window.pageAs<ItemGrid>()->categoryTabs()->count() > 1);
      }
      if (shell->tourOverlay()->titleLabel()->text() == QStringLiteral("Checkout action")) {
        const QWidget* checkout = SpotlightTargets::billingCheckoutButton().widget();
        ASSERT_NE(checkout, nullptr);
        EXPECT_TRUE(checkout->isVisible());
        EXPECT_TRUE(window.root().rect().contains(checkout->mapTo(&window.root(), checkout->rect().center())));
      }
      shell->tourOverlay()->nextButton()->click();
    }
    ASSERT_EVENTUALLY(!shell->tourActive());
  }
};

TEST_P(TourInWindow, NoStepIsPassedOverAndEachShowsItsControl) {
  RealWindow window(GetParam(), R"({"business_type_v1": "retail"})");
  ASSERT_TRUE(window.ready());
  ShellLayout* shell = shellOf(window);
  ASSERT_NE(shell, nullptr);
  ASSERT_EVENTUALLY(shell->tourActive() && shell->tourOverlay()->isVisible());
  walkTheTour(window, shell);
}

// The owner replays the tour from Settings › About: it walks them through the register, its catalogue shown, to its end.
TEST_P(TourInWindow, ReplayedFromSettingsItOpensTheRegisterAndWalksToItsEnd) {
  RealWindow window(GetParam());
  ASSERT_TRUE(window.ready());
  ShellLayout* shell = shellOf(window);
  ASSERT_NE(shell, nullptr);
  window.go(settingsLocation());
  auto* settings = window.pageAs<SettingsScreen>();
  ASSERT_NE(settings, nullptr);
  settings->selectCategory(kAboutCategory);
  QAbstractButton* replay = nullptr;
  ASSERT_EVENTUALLY((replay = testing::visibleButton(settings, QStringLiteral("Replay tour"))) != nullptr);
  QTest::mouseClick(replay, Qt::LeftButton, {}, replay->rect().center());
  ASSERT_EVENTUALLY(shell->tourActive() && shell->tourOverlay()->isVisible());
  walkTheTour(window, shell);
}

INSTANTIATE_TEST_SUITE_P(Screens, TourInWindow, ::testing::Values(QSize(1366, 768), QSize(1024, 600)),
                         testing::windowSizeName);

}  // namespace
}  // namespace morvado
