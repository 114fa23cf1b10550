/*
 * Starts the app on a temporary register setup and checks which screen it settles on: picker,
 * register, waiter app or startup error. Starting is asynchronous, so the tests wait for a screen
 * before they cast the bootstrap's current widget and act on it. Stored preferences, the database
 * file and the waiter mode flag steer that choice, and the tests set or inspect them around the
 * start. The remaining tests take the splash, the startup guard and the error screen on their own,
 * the last one through a child process.
 */
#include "features/inventory/presentation/business_type_picker_screen.h"
#include "app/pos_app.h"
#include "app/splash_screen.h"
#include "app/startup_error_screen.h"
#include "app/startup_guard.h"
#include "core/database/app_database.h"
#include "core/database/generated/categories_table.h"
#include "core/utils/run_task.h"
#include "core/widgets/circular_progress_indicator.h"
#include "features/waiter/data/waiter_mode.h"
#include "features/waiter/presentation/waiter_app.h"
#include "features/waiter/presentation/waiter_connect_screen.h"
#include "features/waiter/presentation/waiter_phone_bar.h"
#include "register_fixture.h"
#include "support/wait_until.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using Screen = AppBootstrap::Screen;
using testing::RegisterFixture;

// The waiter mode flag is reached through a static accessor and outlives a single test, so it is
// cleared on both sides. A test that joins as a waiter would otherwise steer the start of the next
// one.
class Bootstrap : public ::testing::Test {
 protected:
  void SetUp() override { WaiterMode::active().set(false); }
  void TearDown() override { WaiterMode::active().set(false); }
  // GoogleTest builds a new fixture object for each test, so stored data carries over only between
  // starts within one test.
  RegisterFixture app;
};

// Runs the query to its end before returning, so the caller gets a plain number and needs no
// waiting macro.
int categoryCount(ProviderContainer& container) {
  auto database = container.read(appDatabaseProvider);
  return static_cast<int>(runTaskToCompletion(database->select(database->categories()).get()).size());
}

// Finds the tile by its "businessType" property rather than its visible label. The picker must not
// be null. FAIL returns only from this helper, so the calling test runs on after a missing tile.
void tapTile(BusinessTypePickerScreen* picker, const QString& type) {
  for (QWidget* tile : picker->tiles()) {
    if (tile->property("businessType").toString() == type) {
      QTest::mouseClick(tile, Qt::LeftButton);
      return;
    }
  }
  FAIL() << "no tile for " << type.toStdString();
}

TEST_F(Bootstrap, FirstRunPicksTheShopKindSeedsOnceAndOpensTheRegister) {
  auto root = app.start();
  ASSERT_EVENTUALLY_EQ(root->bootstrap()->screen(), Screen::businessTypePicker);
  auto* picker = qobject_cast<BusinessTypePickerScreen*>(root->bootstrap()->current());
  ASSERT_TRUE(picker);
  ASSERT_TRUE(picker->joinAsWaiterButton());
  // Shown before the register applies its look, the picker still has it.
  const auto* heading = picker->findChild<QLabel*>("pickerHeading");
  const auto* intro = picker->findChild<QLabel*>("pickerIntro");
  ASSERT_TRUE(heading && intro);
  // Compares the two fonts with each other instead of with fixed sizes, so the check holds
  // whatever the base font is.
  EXPECT_GT(heading->fontInfo().pixelSize(), intro->fontInfo().pixelSize());
  EXPECT_TRUE(heading->fontInfo().bold());

  tapTile(picker, "bakery");
  // Nothing waits between the two taps. If the second one seeded another set of rows, the count of
  // 4 below would no longer match.
  tapTile(picker, "bakery");  // a second tap while the first is stored
  ASSERT_EVENTUALLY_EQ(root->bootstrap()->screen(), Screen::register_);

  auto* pos = qobject_cast<PosApp*>(root->bootstrap()->current());
  ASSERT_TRUE(pos);
  EXPECT_EQ(pos->routerView()->router().location(), "/dashboard");
  EXPECT_EQ(categoryCount(root->container()), 4);  // the bakery sample's categories
  EXPECT_EQ(root->container().read(preferencesProvider)->getString("business_type_v1"), "bakery");
}

TEST_F(Bootstrap, ALaterStartSkipsThePicker) {
  {
    // The inner scope destroys the first root before the second starts, so the two never run on
    // the same folder at once.
    auto first = app.start();
    ASSERT_EVENTUALLY_EQ(first->bootstrap()->screen(), Screen::businessTypePicker);
    tapTile(qobject_cast<BusinessTypePickerScreen*>(first->bootstrap()->current()), "pharmacy");
    ASSERT_EVENTUALLY_EQ(first->bootstrap()->screen(), Screen::register_);
  }
  auto second = app.start();
  // Checked without waiting, because the splash is current only until the start has finished its
  // work.
  EXPECT_EQ(second->bootstrap()->screen(), Screen::splash);
  ASSERT_EVENTUALLY_EQ(second->bootstrap()->screen(), Screen::register_);
  EXPECT_EQ(categoryCount(second->container()), 3);  // the pharmacy sample's, written once
}

TEST_F(Bootstrap, WaiterModeShowsTheWaiterAppWithoutTouchingTheDatabase) {
  // Has to be stored before the start, which picks its screen from it.
  app.storePreferences(R"({"waiter_mode": true})");
  auto root = app.start();
  ASSERT_EVENTUALLY_EQ(root->bootstrap()->screen(), Screen::waiterApp);
  // A file that must not appear cannot be waited for, so the event loop gets 50 ms in which a late
  // database opening would show up.
  QTest::qWait(50);
  EXPECT_FALSE(QFile::exists(app.databaseFile()));
}

TEST_F(Bootstrap, AWaiterModeOfAnotherTypeCountsAsOff) {
  // The value is a JSON string, not a boolean, so the start goes on to the picker as if waiter
  // mode were off.
  app.storePreferences(R"({"waiter_mode": "yes"})");
  auto root = app.start();
  ASSERT_EVENTUALLY_EQ(root->bootstrap()->screen(), Screen::businessTypePicker);
}

TEST_F(Bootstrap, JoiningAsAWaiterAndLeavingAgainBringsThePickerBack) {
  auto root = app.start();
  ASSERT_EVENTUALLY_EQ(root->bootstrap()->screen(), Screen::businessTypePicker);
  qobject_cast<BusinessTypePickerScreen*>(root->bootstrap()->current())->joinAsWaiterButton()->click();
  ASSERT_EVENTUALLY_EQ(root->bootstrap()->screen(), Screen::waiterApp);
  EXPECT_FALSE(QFile::exists(app.databaseFile())) << "a phone keeps no register database";
  auto* waiter = qobject_cast<WaiterApp*>(root->bootstrap()->current());
  ASSERT_EVENTUALLY(qobject_cast<WaiterConnectScreen*>(waiter->current()));
  auto* connect = qobject_cast<WaiterConnectScreen*>(waiter->current());
  for (QAction* entry : connect->bar()->menu()->actions()) {
    // The dialog is looked up after this call, so the action has to return while its question is
    // still open.
    if (entry->text() == QStringLiteral("Use as full register")) entry->trigger();
  }
  QDialog* question = nullptr;
  // The assignment sits inside the condition so that each new check searches again and the pointer
  // is set once the dialog exists.
  ASSERT_EVENTUALLY((question = connect->findChild<QDialog*>(QStringLiteral("waiterExitDialog"))));
  for (QPushButton* button : question->findChildren<QPushButton*>()) {
    if (button->text() == QStringLiteral("Switch")) button->click();
  }
  // No kind of shop was chosen before joining, so leaving waiter mode leads to the picker and not
  // to the register.
  ASSERT_EVENTUALLY_EQ(root->bootstrap()->screen(), Screen::businessTypePicker);
}

TEST_F(Bootstrap, ADatabaseThatCannotBeOpenedShowsTheStartupError) {
  // The documents folder cannot be made: a file stands where it should be.
  QDir(app.folder.paths().documentsDir).removeRecursively();
  QFile blocker(app.folder.paths().documentsDir);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  ::testing::internal::CaptureStdout();
  // Output capture begins before the start and ends after the error screen appears, so the log
  // line falls in between.
  auto root = app.start();
  ASSERT_EVENTUALLY_EQ(root->bootstrap()->screen(), Screen::startupError);
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("[Bootstrap] Fatal init error"), std::string::npos);

  auto* screen = qobject_cast<StartupErrorScreen*>(root->bootstrap()->current());
  ASSERT_TRUE(screen);
  const auto* message = screen->findChild<QLabel*>("startupErrorMessage");
  ASSERT_TRUE(message);
  EXPECT_TRUE(message->text().startsWith(
      "The application failed to start due to a system configuration error:\n\n"));
  EXPECT_TRUE(message->text().contains("Common Solutions"));
  // messageFor("") is the text without any error detail, so a longer message shows that the actual
  // cause was included.
  EXPECT_GT(message->text().size(), StartupErrorScreen::messageFor("").size());
  // The whole wrapped message shows, not just its first lines.
  ASSERT_EVENTUALLY(message->isVisible() && message->height() >= message->heightForWidth(message->width()));
}

TEST(Splash, ShowsTheAppIconFromTheResourcesAndATurningRoundIndicator) {
  SplashScreen splash;
  splash.show();
  const QWidget* icon = splash.findChild<QWidget*>("splashIcon");
  ASSERT_TRUE(icon);
  // The cast has to fail: a FallbackIcon under this name means the picture was not found.
  EXPECT_FALSE(qobject_cast<const FallbackIcon*>(icon)) << "the app icon is missing from the resources";
  const auto* busy = splash.findChild<CircularProgressIndicator*>();
  ASSERT_TRUE(busy);
  EXPECT_TRUE(busy->turning());
  // The indicator turns only while it is shown, so hiding the splash has to stop it.
  splash.hide();
  EXPECT_FALSE(busy->turning());
}

TEST(StartupGuard, ARootAppThatThrowsBecomesTheLoggedStartupErrorScreen) {
  ::testing::internal::CaptureStdout();
  // The explicit return type is needed because a body that only throws would be deduced as void.
  // The returned widget belongs to the caller, hence the unique_ptr.
  std::unique_ptr<QWidget> shown(rootOrStartupError([]() -> QWidget* { throw std::runtime_error("no documents folder"); }));
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("Fatal startup crash"), std::string::npos);
  EXPECT_NE(log.find("no documents folder"), std::string::npos);

  auto* screen = qobject_cast<StartupErrorScreen*>(shown.get());
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->findChild<QLabel*>("startupErrorMessage")->text(), StartupErrorScreen::messageFor("no documents folder"));
}

TEST(StartupGuard, ARootAppThatStartsIsShownAsItIs) {
  ::testing::internal::CaptureStdout();
  auto* root = new QWidget;
  std::unique_ptr<QWidget> shown(rootOrStartupError([root] { return root; }));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  // The guard hands back the very widget it was given, which from here on belongs to the
  // unique_ptr.
  EXPECT_EQ(shown.get(), root);
}

// Shows the screen and presses Close App; run by the next test in a child process.
TEST(StartupError, ChildPressesCloseApp) {
  if (qEnvironmentVariableIsEmpty("MORVADO_CLOSE_APP_CHILD")) GTEST_SKIP() << "runs only as the child of the next test";
  StartupErrorScreen screen("database is locked");
  screen.show();
  // A zero timer fires once exec() is running, so the click reaches a live event loop that can be
  // ended.
  QTimer::singleShot(0, screen.closeButton(), &QPushButton::click);
  // Passes the event loop's result straight on as the exit code, before GoogleTest can finish and
  // return its own.
  std::exit(QCoreApplication::exec());
}

TEST(StartupError, CloseAppEndsTheProcessWithCodeOne) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("MORVADO_CLOSE_APP_CHILD", "1");
  child.setProcessEnvironment(environment);
  // Runs this same test binary again, filtered down to the one child test; the variable set above
  // keeps that test from skipping itself.
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=StartupError.ChildPressesCloseApp"});
  ASSERT_TRUE(child.waitForFinished(30000));
  // Tells an ordinary exit from a crash, for which the exit code would mean nothing.
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 1);
}

}  // namespace
}  // namespace morvado
