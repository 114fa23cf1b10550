// The register's reaction to the waiter service on any screen: one approval
// question per newly paired phone, and a snack bar per waiter order.
#include "core/database/generated/staff_users_table.h"
#include "core/widgets/app_snack_bar.h"
#include "features/settings/presentation/manager_pin_dialog.h"
#include "features/staff/data/current_staff.h"
#include "features/staff/data/staff_access.h"
#include "features/staff/data/staff_settings.h"
#include "features/waiter/presentation/waiter_approval_dialog.h"
#include "features/waiter/presentation/waiter_server_watcher.h"
#include "waiter/waiter_fixture.h"

#include <QLabel>

#include <chrono>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

class WaiterWatcher : public WaiterTest {
 protected:
  void SetUp() override {
    shell.resize(1200, 800);
    shell.show();
    SnackBarMessenger::install(&shell, clock);
    startWaiterServerWatcher(*container, &shell);
    start();
  }
  std::vector<WaiterApprovalDialog*> questions() const {
    std::vector<WaiterApprovalDialog*> open;
    for (WaiterApprovalDialog* dialog : shell.findChildren<WaiterApprovalDialog*>()) {
      if (dialog->isVisible()) open.push_back(dialog);
    }
    return open;
  }
  static QString textOf(WaiterApprovalDialog* dialog) {
    return dialog->findChild<QLabel*>(QStringLiteral("waiterApprovalText"))->text();
  }
  SnackBar* snackBar() const { return scaffoldMessengerKey() ? scaffoldMessengerKey()->current() : nullptr; }

  QWidget shell;
};

TEST_F(WaiterWatcher, EachNewPhoneIsAskedAboutOnceAndTheAnswersAct) {
  const QString first = pair(QStringLiteral("First phone"));
  const QString second = pair(QStringLiteral("Second phone"));
  ASSERT_EVENTUALLY(questions().size() == 2u);
  EXPECT_TRUE(textOf(questions()[0]).startsWith(QStringLiteral("First phone  (127.0.0.1)\n\nAllow it only if")));
  EXPECT_TRUE(textOf(questions()[1]).startsWith(QStringLiteral("Second phone  (127.0.0.1)")));
  for (int request = 0; request < 3; ++request) get("/api/status", first);
  QCoreApplication::processEvents();
  EXPECT_EQ(questions().size(), 2u) << "no second question while the first is open";

  WaiterApprovalDialog* allowFirst = questions()[0];
  WaiterApprovalDialog* denySecond = questions()[1];
  allowFirst->allowButton()->click();
  denySecond->denyButton()->click();
  ASSERT_EVENTUALLY(questions().empty());
  ASSERT_EQ(state().devices.size(), 1u);
  EXPECT_TRUE(state().devices[0].approved);
  EXPECT_EQ(get("/api/menu", first).status, 200);
  EXPECT_EQ(get("/api/status", second).status, 401);
}

TEST_F(WaiterWatcher, WhileAStaffPinIsNeededOnlyAManagerAllowsAPhone) {
  await(container->notifier(staffLoginEnabledProvider)->set(true));
  container->notifier(canManageProvider)->set(false);
  pair(QStringLiteral("Phone"));
  ASSERT_EVENTUALLY(questions().size() == 1u);
  questions()[0]->allowButton()->click();
  ASSERT_EVENTUALLY(shell.findChild<ManagerPinDialog*>() != nullptr);
  shell.findChild<ManagerPinDialog*>()->reject();
  QCoreApplication::processEvents();
  EXPECT_FALSE(state().devices[0].approved) << "no manager, no phone";
  EXPECT_EQ(questions().size(), 1u) << "the question stays until it is answered";
}

TEST_F(WaiterWatcher, EachOrderIsReportedOnceInTheSnackBar) {
  server()->recordOrder({.table = QStringLiteral("Table 4"), .waiter = QStringLiteral("Ravi"), .itemCount = 3,
                         .kot = KotOutcome::off});
  ASSERT_NE(snackBar(), nullptr);
  EXPECT_EQ(snackBar()->message(), QStringLiteral("Table 4: 3 items from Ravi · KOT sent"));
  EXPECT_EQ(snackBar()->leadingIcon(), QStringLiteral("room_service"));
  EXPECT_EQ(snackBar()->width(), 440);
  clock->advance(4s);
  EXPECT_EQ(snackBar(), nullptr);

  server()->recordOrder({.table = QStringLiteral("Table 2"), .waiter = QStringLiteral("Ravi"), .itemCount = 2.5,
                         .kot = KotOutcome::failed});
  ASSERT_NE(snackBar(), nullptr);
  EXPECT_EQ(snackBar()->message(),
            QStringLiteral("Table 2: 2.5 items from Ravi. KOT not printed — printer offline"));
  EXPECT_EQ(snackBar()->background(), QColor(0xE5, 0x3E, 0x3E));
  EXPECT_EQ(snackBar()->leadingIcon(), QStringLiteral("print_disabled"));
  scaffoldMessengerKey()->hideCurrent();

  const QString token = pairApproved();
  get("/api/status", token);
  QCoreApplication::processEvents();
  EXPECT_EQ(snackBar(), nullptr) << "a device seen again is no order";
  clock->advance(10s);
}

}  // namespace
}  // namespace morvado::testing
