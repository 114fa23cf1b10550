/*
 * Covers the guided tour from its list of steps, through the placement of its tooltip, to the
 * stored state that says whether it was completed. The steps and positions are plain computed
 * values, while the notifier loads from a preferences file in a temporary folder and is waited
 * for.
 */
#include "core/onboarding/onboarding_notifier.h"
#include "core/onboarding/spotlight_tour.h"
#include "core/utils/run_task.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <QTest>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::TempAppFolder;

QStringList titlesOf(const std::vector<SpotlightTourStep>& steps) {
  QStringList titles;
  for (const auto& step : steps) titles << step.shownTitle();
  return titles;
}

TEST(SpotlightTour, TwelveStepsWithCustomersElevenWithout) {
  const auto steps = buildSpotlightTourSteps(true);
  EXPECT_EQ(titlesOf(steps), (QStringList{"Welcome to Morvado", "Billing", "Billing workspace", "Checkout action",
                                          "Inventory", "Search products", "Add product", "Reports", "Estimates",
                                          "Customers", "Settings", "Support"}));
  EXPECT_EQ(steps[3].targetId, "billing_checkout");
  EXPECT_EQ(steps[4].route, "/items");
  EXPECT_EQ(steps[10].navIndex, 6);

  const auto withoutCustomers = buildSpotlightTourSteps(false);
  // Stops here on a wrong size, since the lines below index up to 10.
  ASSERT_EQ(withoutCustomers.size(), 11u);
  EXPECT_EQ(withoutCustomers[9].shownTitle(), "Settings");
  // Without the Customers step the later ones move up: Settings goes from navIndex 6 to 5, and
  // Support takes 6.
  EXPECT_EQ(withoutCustomers[9].navIndex, 5);
  EXPECT_EQ(withoutCustomers[10].navIndex, 6);
  EXPECT_EQ(withoutCustomers[0].shownBody(),
            "Follow the highlights on each sidebar button to learn what every module does.");
  EXPECT_EQ(withoutCustomers[7].shownBody(),
            "Sales insights & exports\n\nView daily, weekly, and custom date-range sales.");
}

struct PositionCase {
  const char* name;
  QRect target;
  QPoint expected;
};

class TooltipPlacement : public ::testing::TestWithParam<PositionCase> {};

TEST_P(TooltipPlacement, StaysInsideTheWindow) {
  EXPECT_EQ(TooltipPosition::compute(QSize(1200, 700), GetParam().target), GetParam().expected);
}

// The expected points fit a 320 by 220 tooltip, a gap of 14 and a margin of 16. Right of the
// target: 10 + 52 + 14 = 76. Left: 1000 - 14 - 320 = 666. Below: 100 + 40 + 14 = 154. Near the
// bottom: 700 - 16 - 220 = 464.
INSTANTIATE_TEST_SUITE_P(
    Cases, TooltipPlacement,
    ::testing::Values(PositionCase{"rightOfTarget", QRect(10, 100, 52, 40), QPoint(76, 100)},
                      PositionCase{"nearTheRightEdgeGoesLeft", QRect(1000, 100, 150, 40), QPoint(666, 100)},
                      PositionCase{"tooWideGoesBelow", QRect(200, 100, 800, 40), QPoint(16, 154)},
                      PositionCase{"nearTheBottom", QRect(10, 650, 52, 40), QPoint(76, 464)},
                      PositionCase{"aboveTheTop", QRect(10, 4, 52, 4), QPoint(76, 16)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OnboardingNotifier, LoadsCompletesAndResetsForReplay) {
  TempAppFolder folder;
  auto preferences = std::make_shared<Preferences>(folder.preferencesFile());
  OnboardingNotifier onboarding(preferences);
  ASSERT_EVENTUALLY(onboarding.state().loaded);
  EXPECT_FALSE(onboarding.state().welcomeTourCompleted);

  runTaskToCompletion(onboarding.markWelcomeTourCompleted());
  EXPECT_TRUE(onboarding.state().welcomeTourCompleted);
  // A second notifier on its own Preferences can learn of the completion from the file alone.
  OnboardingNotifier nextStart(std::make_shared<Preferences>(folder.preferencesFile()));
  ASSERT_EVENTUALLY(nextStart.state().loaded);
  EXPECT_TRUE(nextStart.state().welcomeTourCompleted);

  onboarding.requestSpotlightTour();
  EXPECT_EQ(onboarding.state().spotlightTourRequest, 1);
  runTaskToCompletion(onboarding.resetForReplay());
  // Replay keeps the state loaded but clears both the completion and the pending tour request.
  EXPECT_EQ(onboarding.state(), (OnboardingState{true, false, 0}));
  // An empty optional does not equal false, so this asks for a stored false, not a removed key.
  EXPECT_EQ(preferences->getBool(OnboardingNotifier::kKey), false);
}

}  // namespace
}  // namespace morvado
