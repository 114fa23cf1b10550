/*
 * Checks what openCashDrawer tells the user and whether the pulse reaches the printer queue. One
 * parameterised test runs the outcomes, each with its message, colour and number of jobs sent. A
 * separate test deletes the screen before the task has finished.
 */
#include "features/hardware/presentation/cash_drawer_actions.h"
#include "core/widgets/device_snack_colors.h"
#include "hardware/counter_fixture.h"

namespace morvado::testing {
namespace {

struct DrawerCase {
  const char* name;
  bool connected;
  bool sendFails;
  const char* message;
  QColor colour;
  bool pulseSent;
};

class CashDrawerSnackBarTest : public CounterPrintingTest, public ::testing::WithParamInterface<DrawerCase> {};

TEST_P(CashDrawerSnackBarTest, TheDrawerSaysHowItWent) {
  const DrawerCase& wanted = GetParam();
  if (wanted.connected) connectUsb();
  // A failing send leaves nothing in the sent list, so the failure case expects a count of zero
  // although a printer is connected.
  queues->sendFails = wanted.sendFails;
  runTaskToCompletion(openCashDrawer(&host, container.get()));

  ASSERT_EVENTUALLY(snackBar() != nullptr);
  EXPECT_EQ(snackText(), QString::fromUtf8(wanted.message));
  EXPECT_EQ(snackBar()->background(), wanted.colour);
  EXPECT_EQ(queues->sent.size(), wanted.pulseSent ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, CashDrawerSnackBarTest,
    ::testing::Values(
        DrawerCase{"NoPrinter", false, false, "No printer connected. Connect a printer to open the drawer.",
                   kDeviceSnackOrange, false},
        DrawerCase{"Opened", true, false, "Cash drawer opened", kSnackBarGreen, true},
        DrawerCase{"SendFails", true, true,
                   "Could not open cash drawer: Exception: The printer did not take the data.", kDeviceSnackRed,
                   false}),
    [](const ::testing::TestParamInfo<DrawerCase>& info) { return std::string(info.param.name); });

TEST_F(CounterPrintingTest, ADrawerOpenedAfterItsScreenClosedShowsNothing) {
  connectUsb();
  auto* screen = new QWidget(&host);
  Task<void> opening = openCashDrawer(screen, container.get());
  // The screen goes while the task is still held here. The snack bar's messenger sits on the host,
  // which remains, so a message could still appear if the task did not notice that its screen is
  // gone.
  delete screen;
  runTaskToCompletion(std::move(opening));
  EXPECT_EQ(queues->sent.size(), 1u) << "the pulse still goes out";
  EXPECT_EQ(snackBar(), nullptr);
}

}  // namespace
}  // namespace morvado::testing
