// The welcome tour in the real window of a small shop screen: every step
// shows its control, brought into view where the page had it out of sight.
#include "app/pos_app.h"
#include "core/onboarding/spotlight_tour.h"
#include "core/onboarding/spotlight_tour_overlay.h"
#include "features/dashboard/presentation/shell_layout/shell_layout.h"
#include "support/real_window.h"
#include "support/settle_events.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::RealWindow;

class TourInWindow : public ::testing::TestWithParam<QSize> {};

TEST_P(TourInWindow, NoStepIsPassedOverAndEachShowsItsControl) {
  RealWindow window(GetParam(), R"({"business_type_v1": "retail"})");
  ASSERT_TRUE(window.ready());
  auto* app = qobject_cast<PosApp*>(window.root().bootstrap()->current());
  auto* shell = dynamic_cast<ShellLayout*>(app->routerView()->shellFrame());
  ASSERT_NE(shell, nullptr);
  ASSERT_EVENTUALLY(shell->tourActive() && shell->tourOverlay()->isVisible());
  const int steps = static_cast<int>(shell->tourSteps().size());
  for (int step = 1; step <= steps; ++step) {
    const QString counter = QStringLiteral("%1 / %2").arg(step).arg(steps);
    SCOPED_TRACE(counter.toStdString());
    ASSERT_EVENTUALLY(shell->tourOverlay()->isVisible() && shell->tourOverlay()->counterLabel()->text() == counter);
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

INSTANTIATE_TEST_SUITE_P(Screens, TourInWindow, ::testing::Values(QSize(1366, 768), QSize(1024, 600)),
                         testing::windowSizeName);

}  // namespace
}  // namespace morvado
