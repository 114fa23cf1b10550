// The refusal page in the real window with staff PIN login on: it names the
// signed-in member's own role, and a PIN sign-in of someone who may open the
// refused page leads there at once.
#include "features/inventory/presentation/inventory_routes.h"
#include "features/staff/data/staff_repository.h"
#include "features/staff/data/staff_user_role.h"
#include "features/staff/data/current_staff.h"
#include "features/staff/presentation/restricted_screen.h"
#include "features/staff/presentation/staff_pin_pad.h"
#include "support/await_task.h"
#include "support/real_window.h"
#include "support/settle_events.h"
#include "support/wait_until.h"

#include <QTest>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::await;
using testing::RealWindow;

constexpr char kLoginOn[] = R"({"business_type_v1": "retail", "onboarding_welcome_tour_completed": true,
                                "staff_login_enabled": true})";

class RestrictedInWindow : public ::testing::Test {
 protected:
  StaffPinPad* shownPad() {
    for (StaffPinPad* pad : window.root().findChildren<StaffPinPad*>()) {
      if (pad->isVisible()) return pad;
    }
    return nullptr;
  }

  void enterPin(const char* digits) {
    StaffPinPad* pad = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (pad = shownPad()) != nullptr; }));
    for (const char* digit = digits; *digit; ++digit) {
      QTest::mouseClick(pad->digitKey(*digit - '0'), Qt::LeftButton);
    }
    QTest::mouseClick(pad->submitKey(), Qt::LeftButton);
  }

  RealWindow window{{1366, 768}, kLoginOn};
};

TEST_F(RestrictedInWindow, NamesTheMembersRoleAndAnOwnersSignInOpensTheRefusedPage) {
  auto staff = window.container().read(staffRepositoryProvider);
  await(staff->add({.name = QStringLiteral("Asha"), .pin = QStringLiteral("1111"), .role = StaffUserRole::owner}));
  await(staff->add({.name = QStringLiteral("Ravi"), .pin = QStringLiteral("2222"), .role = StaffUserRole::cashier}));
  enterPin("2222");
  ASSERT_EVENTUALLY(window.container().read(currentStaffProvider).has_value());

  window.router().go(itemsLocation());
  RestrictedScreen* refused = nullptr;
  ASSERT_EVENTUALLY((refused = window.pageAs<RestrictedScreen>()) != nullptr && refused->isVisible());
  EXPECT_EQ(refused->titleText(), QStringLiteral("Inventory needs an Owner or Admin"));
  EXPECT_TRUE(refused->hintText().startsWith(QStringLiteral("You are signed in as Ravi (Cashier).")))
      << refused->hintText().toStdString();

  // The cashier steps away; the owner signs in at the pad that covers the page.
  signOutStaff(window.container());
  enterPin("1111");
  ASSERT_EVENTUALLY(window.router().location() == itemsLocation());
  EXPECT_EQ(window.pageAs<RestrictedScreen>(), nullptr);
}

}  // namespace
}  // namespace morvado
