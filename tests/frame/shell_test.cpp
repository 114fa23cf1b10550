/*
 * Tests the frame around the register's pages, from its plain functions up to the running app. The
 * first tests call the functions that turn a location into a navigation index, an index into a
 * destination and a printer status into a text; one then shows the status bar alone in its own
 * container. The Shell fixture starts the whole app on preferences given as JSON, swaps the update
 * check and the backup run for counters, and digs the ShellLayout out of the app root. The delay
 * tests move time by advancing the fixture's clock, so they first wait until the timers are
 * pending.
 */
#include "app/pos_app.h"
#include "core/l10n/app_strings.h"
#include "core/onboarding/onboarding_notifier.h"
#include "features/backup/presentation/backup_service.h"
#include "core/services/update/update_notifier.h"
#include "features/dashboard/presentation/shell_layout/printer_status_bar.h"
#include "features/dashboard/presentation/shell_layout/shell_layout.h"
#include "features/dashboard/presentation/shell_layout/shell_nav_button.h"
#include "features/dashboard/presentation/shell_layout/shell_navigation.h"
#include "features/owner/data/owner_dashboard_sync.h"
#include "features/waiter/data/waiter_mode.h"
#include "register_fixture.h"
#include "support/wait_until.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using namespace std::chrono_literals;
using testing::RegisterFixture;

// A location with the index expected for it when the customers entry is shown and when it is
// hidden. Entries after customers move up by one without it: /settings is 6 with customers and 5
// without.
struct IndexCase {
  const char* location;
  int withCustomers;
  int withoutCustomers;
};

class ShellIndex : public ::testing::TestWithParam<IndexCase> {};

TEST_P(ShellIndex, FollowsTheLocationWithAndWithoutCustomers) {
  EXPECT_EQ(indexForLocation(GetParam().location, true), GetParam().withCustomers);
  EXPECT_EQ(indexForLocation(GetParam().location, false), GetParam().withoutCustomers);
}

// A sub-page counts as its parent (/quotations/create gives 4), /tables shares index 1 with
// /billing, and a location without an entry falls back to 0. With customers hidden, /customers
// gives 4, the index of the entry before it.
INSTANTIATE_TEST_SUITE_P(Locations, ShellIndex,
                         ::testing::Values(IndexCase{"/dashboard", 0, 0}, IndexCase{"/billing", 1, 1},
                                           IndexCase{"/tables", 1, 1}, IndexCase{"/items", 2, 2},
                                           IndexCase{"/reports", 3, 3}, IndexCase{"/quotations", 4, 4},
                                           IndexCase{"/quotations/create", 4, 4}, IndexCase{"/customers", 5, 4},
                                           IndexCase{"/settings", 6, 5}, IndexCase{"/support", 7, 6},
                                           IndexCase{"/restricted", 0, 0}, IndexCase{"/anything", 0, 0}));

// The third argument tells whether customers are shown, the fourth whether restaurant mode is on.
// An empty result means there is nowhere to go.
TEST(ShellDestination, BillingOpensTheTableFloorInRestaurantModeAndTheCurrentPageDoesNothing) {
  EXPECT_EQ(destinationFor(1, "/dashboard", true, true), "/tables");
  // /tables and /billing share index 1, yet from the table floor the entry still leads on to
  // billing, so comparing indexes alone would not tell whether the page is already open.
  EXPECT_EQ(destinationFor(1, "/tables", true, true), "/billing");
  EXPECT_EQ(destinationFor(1, "/billing", true, true), "");
  EXPECT_EQ(destinationFor(1, "/dashboard", true, false), "/billing");
  // With customers hidden the list runs from 0 to 6, so 5 is settings and 7 has no entry.
  EXPECT_EQ(destinationFor(5, "/dashboard", false, false), "/settings");
  EXPECT_EQ(destinationFor(7, "/dashboard", false, false), "");  // past the list
  EXPECT_EQ(destinationFor(0, "/dashboard", true, false), "");
}

TEST(PrinterStatusText, NamesThePrinterItsLinkAndWhatItPrints) {
  // Without a name the text falls back to "Printer", and without a job it says "connected" after
  // the link. A name and a running job give three parts instead.
  EXPECT_EQ(printerStatusText({PrinterConnectionType::usb, std::nullopt, true, std::nullopt, false, std::nullopt, std::nullopt}),
            "Printer \u00B7 USB connected");
  EXPECT_EQ(printerStatusText({PrinterConnectionType::bluetooth, QString("RP3160"), true, QString("Printing bill 12"), true,
                               std::nullopt, std::nullopt}),
            "RP3160 \u00B7 Bluetooth \u00B7 Printing bill 12");
}

// Holds the given status from its construction, so the bar has something to show without a
// printer.
class ConnectedPrinter : public PrinterStatusNotifier {
 public:
  explicit ConnectedPrinter(PrinterStatus status) { setState(std::move(status)); }
};

TEST(PrinterStatusBar, ALongTextEndsInAnEllipsisAndFitsTheBar) {
  const PrinterStatus status{PrinterConnectionType::usb, QString("Counter printer beside the cash drawer"), true,
                             QString("Printing bill 1042 for table 7"), true, std::nullopt, std::nullopt};
  testing::TempAppFolder folder;
  auto overrides = folder.overrides();
  // The status is captured by value, so the factory does not depend on when the container calls
  // it. The override has to be in the list before the list is moved into the container.
  overrides.push_back(printerStatusProvider.overrideWith([status](Ref&) { return std::make_shared<ConnectedPrinter>(status); }));
  ProviderContainer container(std::move(overrides));
  PrinterStatusBar bar(container);
  // 320 pixels are too few for the printer's name, its link and the job together, which forces the
  // shortening that the checks below look at.
  bar.resize(320, 36);
  bar.show();
  ASSERT_EVENTUALLY(bar.isVisible() && bar.textLabel()->isElided());
  const ElidedLabel* text = bar.textLabel();
  EXPECT_EQ(text->fullText(), printerStatusText(status));
  EXPECT_TRUE(text->text().endsWith(QStringLiteral("\u2026")));
  // Two limits are needed: the shortened text has to fit its label, and the label has to end
  // inside the bar. A label reaching past the bar would be cut off before its ellipsis.
  EXPECT_LE(text->fontMetrics().horizontalAdvance(text->text()), text->contentsRect().width());
  EXPECT_LE(text->geometry().right(), bar.width());
}

// Replaces the update check with a count. The count lives outside the object, so it can still be
// read after the app that owned the notifier is gone.
class CountingUpdates : public UpdateNotifier {
 public:
  explicit CountingUpdates(int* checks) : checks_(checks) {}
  Task<void> checkForUpdate() override {
    ++*checks_;
    co_return;
  }

 private:
  int* checks_;
};

// Replaces the backup run with a count. The base gets null dependencies, which the override does
// not touch. Counting through a pointer also lets the const method add to it.
class CountingBackups : public BackupScheduler {
 public:
  explicit CountingBackups(int* runs) : BackupScheduler(nullptr, nullptr, {}), runs_(runs) {}
  Task<void> checkAndRunIfDue() const override {
    ++*runs_;
    co_return;
  }

 private:
  int* runs_;
};

class Shell : public ::testing::Test {
 protected:
  // The mode is reached through a static accessor, so a value left by an earlier test in the same
  // process would carry over into this one.
  void SetUp() override { WaiterMode::active().set(false); }

  // A register past its first run, with the tour done unless asked otherwise.
  std::unique_ptr<AppRoot> startRegister(QSize size, const QByteArray& preferences) {
    app.storePreferences(preferences);
    auto root = app.start(size, {updateProvider.overrideWith([this](Ref&) { return std::make_shared<CountingUpdates>(&updateChecks); }),
                                 backupSchedulerProvider.overrideWithValue(std::make_shared<CountingBackups>(&backupRuns))});
    // The ASSERT macros return without a value, which a function that returns a pointer does not
    // allow, so they run inside a void lambda. A failed wait leaves only the lambda; the root is
    // still returned.
    [&] {
      ASSERT_EVENTUALLY_EQ(root->bootstrap()->screen(), AppBootstrap::Screen::register_);
      ASSERT_EVENTUALLY(shellOf(*root) && shellOf(*root)->isVisible());
    }();
    return root;
  }

  // Gives null while the current screen is not the PosApp or its frame is not a ShellLayout, so it
  // can be polled during the start.
  static ShellLayout* shellOf(AppRoot& root) {
    auto* pos = qobject_cast<PosApp*>(root.bootstrap()->current());
    return pos ? dynamic_cast<ShellLayout*>(pos->routerView()->shellFrame()) : nullptr;
  }

  RegisterFixture app;
  // The counting classes point at these two. The app root is a local of each test and is destroyed
  // before the fixture, so the pointers stay valid as long as the app lives.
  int updateChecks = 0;
  int backupRuns = 0;
};

// The tour flag keeps the tour from starting over the shell. The customers setting is left out,
// which leaves that entry shown.
constexpr char kSetUp[] = R"({"business_type_v1": "retail", "onboarding_welcome_tour_completed": true})";

TEST_F(Shell, ChecksForUpdatesAfterThreeSecondsAndBackupsAfterEight) {
  auto root = startRegister({1200, 700}, kSetUp);
  ShellLayout* shell = shellOf(*root);
  ASSERT_TRUE(shell);
  // The owner push's and the heartbeat's four timers, then both delays, counted from the first frame.
  ASSERT_EVENTUALLY(app.clock->pendingTimers() >= 6);
  // 2.9 s fall just short of the update delay, and 100 ms more make exactly 3 s. Another 5 s reach
  // 8 s, where the backup check is due.
  app.clock->advance(2900ms);
  EXPECT_EQ(updateChecks, 0);
  app.clock->advance(100ms);
  EXPECT_EQ(updateChecks, 1);
  app.clock->advance(5s);
  EXPECT_EQ(backupRuns, 1);
}

TEST_F(Shell, StartsTheOwnerPushAndTheHeartbeatWithTheRegister) {
  auto root = startRegister({1200, 700}, kSetUp);
  EXPECT_TRUE(root->container().read(ownerDashboardSyncProvider)->started());
  EXPECT_TRUE(root->container().read(usageHeartbeatProvider)->started());
}

TEST_F(Shell, GoneBeforeTheDelaysNeitherCheckRuns) {
  auto root = startRegister({1200, 700}, kSetUp);
  // Without this wait the test could pass merely because no delay had been armed yet. The 10 s
  // after the reset go past both delays.
  ASSERT_EVENTUALLY(app.clock->pendingTimers() >= 6);
  root.reset();
  app.clock->advance(10s);
  EXPECT_EQ(updateChecks, 0);
  EXPECT_EQ(backupRuns, 0);
}

TEST_F(Shell, WideWindowHasARailCompactOneABottomBar) {
  auto wide = startRegister({1200, 700}, kSetUp);
  ShellLayout* shell = shellOf(*wide);
  EXPECT_FALSE(shell->compact());
  EXPECT_EQ(shell->navButtons().size(), 8u);
  shell->selectDestination(6);
  ASSERT_EVENTUALLY_EQ(shell->selectedIndex(), 6);
  // The same shell is resized, not started anew, so the selection has to outlive the change of
  // layout. The index counts destinations, not buttons: it stays 6 although the bottom bar has
  // five buttons.
  wide->resize(700, 700);
  ASSERT_EVENTUALLY(shell->compact());
  ASSERT_EQ(shell->navButtons().size(), 5u);
  EXPECT_TRUE(shell->navButtons().back()->selected());  // More, for Settings
  EXPECT_EQ(shell->selectedIndex(), 6);
}

TEST_F(Shell, WithCustomersHiddenTheRailHasSevenEntries) {
  auto root = startRegister({1200, 700},
                            R"({"business_type_v1": "retail", "onboarding_welcome_tour_completed": true,
                                "customer_module_enabled": false})");
  ShellLayout* shell = shellOf(*root);
  ASSERT_EVENTUALLY_EQ(shell->navButtons().size(), 7u);
  // Index 5 would be customers in the full list. With that entry gone it is settings, and the
  // router's location shows that the right page opened.
  shell->selectDestination(5);
  ASSERT_EVENTUALLY_EQ(shell->selectedIndex(), 5);
  EXPECT_EQ(qobject_cast<PosApp*>(root->bootstrap()->current())->routerView()->router().location(), "/settings");
}

TEST_F(Shell, TheTourWalksElevenStepsWithoutCustomersAndSkipStoresCompletion) {
  // No tour flag is stored here, so the tour starts by itself.
  auto root = startRegister({1200, 700}, R"({"business_type_v1": "retail", "customer_module_enabled": false})");
  ShellLayout* shell = shellOf(*root);
  ASSERT_EVENTUALLY(shell->tourActive());
  EXPECT_EQ(shell->tourSteps().size(), 11u);
  EXPECT_TRUE(shell->railExtended());
  ASSERT_EVENTUALLY(shell->tourOverlay()->isVisible());
  EXPECT_EQ(shell->tourOverlay()->counterLabel()->text(), "1 / 11");
  EXPECT_EQ(shell->tourOverlay()->titleLabel()->text(), "Welcome to Morvado");

  // The rail's entry, then the billing page's own controls, then the next entry.
  for (const char* title : {"Billing", "Billing workspace", "Checkout action", "Inventory"}) {
    shell->tourOverlay()->nextButton()->click();
    ASSERT_EVENTUALLY_EQ(shell->tourOverlay()->titleLabel()->text(), QString(title));
  }
  // Four clicks from step 1 lead to step 5, and the tour itself has moved the selection to the
  // items entry.
  EXPECT_EQ(shell->selectedIndex(), 2);

  shell->tourOverlay()->skipButton()->click();
  EXPECT_FALSE(shell->tourActive());
  // The tour ends at once, but its completion is waited for twice: in the notifier's state and in
  // the stored preference. A missing key would not equal true.
  ASSERT_EVENTUALLY(root->container().read(onboardingProvider).welcomeTourCompleted);
  ASSERT_EVENTUALLY_EQ(root->container().read(preferencesProvider)->getBool(OnboardingNotifier::kKey), std::optional<bool>(true));
}

TEST_F(Shell, InTamilTheExtendedRailEndsTheLabelsThatDoNotFitWithAnEllipsis) {
  auto root = startRegister({1200, 700},
                            R"({"business_type_v1": "retail", "onboarding_welcome_tour_completed": true,
                                "app_language": "ta"})");
  ShellLayout* shell = shellOf(*root);
  const AppLanguage tamil = AppLanguage::fromCode("ta");
  // The button is recognised by its translated tooltip, so the lookup has to use the language the
  // app was started in.
  QToolButton* expand = nullptr;
  for (QToolButton* button : shell->findChildren<QToolButton*>()) {
    if (button->toolTip() == AppStrings::t(tamil, "expand")) expand = button;
  }
  ASSERT_TRUE(expand);
  expand->click();
  // The flag alone is not enough: the labels are measured against the rail's full width, so the
  // width has to be reached first.
  ASSERT_EVENTUALLY(shell->railExtended() &&
                    shell->navButtons().front()->parentWidget()->width() == ShellLayout::kRailExtended);

  const ElidedLabel* customers = shell->navButtons().at(5)->label();
  EXPECT_EQ(customers->fullText(), AppStrings::t(tamil, "customers"));
  EXPECT_TRUE(customers->isElided());
  EXPECT_TRUE(customers->text().endsWith(QStringLiteral("\u2026"))) << customers->text().toStdString();
  // Checks every entry, shortened or not. The label's right edge is mapped from the button to the
  // rail, since the limit is the rail's width.
  for (const ShellNavButton* button : shell->navButtons()) {
    const ElidedLabel* label = button->label();
    SCOPED_TRACE(label->fullText().toStdString());
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
    EXPECT_LE(button->mapTo(button->parentWidget(), label->geometry().topRight()).x(), ShellLayout::kRailExtended);
  }
}

TEST_F(Shell, ACompactWindowMarksTheTourDoneWithoutShowingIt) {
  auto root = startRegister({700, 800}, R"({"business_type_v1": "retail"})");
  ShellLayout* shell = shellOf(*root);
  // Waiting for the stored completion first gives the two checks below their meaning: before it,
  // the tour might merely not have begun.
  ASSERT_EVENTUALLY(root->container().read(onboardingProvider).welcomeTourCompleted);
  EXPECT_FALSE(shell->tourActive());
  EXPECT_FALSE(shell->tourOverlay()->isVisible());
}

}  // namespace
}  // namespace morvado
