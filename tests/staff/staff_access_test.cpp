// Who may manage: the can-manage rule, how stored roles read, the register's
// role set at sign-in, and the routes kept for managers.
#include "features/staff/data/admin_routes.h"
#include "features/staff/data/current_staff.h"
#include "features/staff/data/staff_access.h"
#include "features/staff/data/staff_role.h"
#include "features/staff/data/staff_user_role.h"
#include "features/staff/presentation/staff_lock_gate.h"
#include "staff/staff_fixture.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::await;
using testing::StaffFixture;

// Checks who may manage the register, from the text of a stored role to the routes kept for
// managers. Members are either built in memory, where only the role matters, or added to a
// fixture's database when a test changes their rows. A sign-in sets the current member and the
// register's own role, and the can-manage answer follows from that member and the PIN login
// switch. Sign-in effects that arrive later are polled for, not read once.
StaffUser memberWithRole(const char* role) {
  return StaffUser{.id = 4, .name = QStringLiteral("Ravi"), .pinHash = QStringLiteral("x"),
                   .role = QString::fromLatin1(role), .isActive = true};
}

// No signedInRole means that nobody is signed in, which differs from "", a signed-in member whose
// role text is empty.
struct CanManageCase {
  bool pinLogin;
  std::optional<const char*> signedInRole;
  bool canManage;
};

TEST(StaffCanManage, FollowsTheLoginSwitchAndTheSignedInRole) {
  // With login off everyone may manage, even a cashier or nobody at all. With it on, a member
  // needs exactly "owner", "admin" or "manager"; "Owner" and "" are refused.
  const CanManageCase cases[] = {
      {false, std::nullopt, true},  {false, "cashier", true}, {true, std::nullopt, false},
      {true, "owner", true},        {true, "admin", true},    {true, "manager", true},
      {true, "cashier", false},     {true, "Owner", false},   {true, "", false},
  };
  for (const CanManageCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "login " << c.pinLogin << ", role " << c.signedInRole.value_or("(nobody)"));
    const std::optional<StaffUser> member =
        c.signedInRole ? std::optional(memberWithRole(*c.signedInRole)) : std::nullopt;
    EXPECT_EQ(staffCanManage(member, c.pinLogin), c.canManage);

    // A new fixture for each case keeps the switch and the sign-in of one case out of the next.
    StaffFixture fixture;
    await(fixture.container.notifier(staffLoginEnabledProvider)->set(c.pinLogin));
    if (member) signInStaff(fixture.container, *member);
    EXPECT_EQ(fixture.container.read(canManageProvider), c.canManage) << "the provider follows the same rule";
    // With login off no name is given even after a sign-in: the case {false, "cashier"} signs Ravi
    // in and still expects none.
    EXPECT_EQ(currentStaffName(fixture.container).has_value(), c.pinLogin && member.has_value());
  }
}

TEST(StaffRoles, StoredTextsReadExactlyAndAnythingElseGivesNoRights) {
  EXPECT_EQ(staffUserRoleFromStorage(QStringLiteral("owner")), StaffUserRole::owner);
  EXPECT_EQ(staffUserRoleFromStorage(QStringLiteral("admin")), StaffUserRole::admin);
  EXPECT_EQ(staffUserRoleFromStorage(QStringLiteral("manager")), StaffUserRole::admin) << "the first screens' role";
  // Matching neither trims nor ignores case, and unknown text falls back to the role with the
  // fewest rights, so a damaged row cannot grant any.
  for (const char* other : {"cashier", "Owner", "ADMIN", " admin", "", "root"}) {
    EXPECT_EQ(staffUserRoleFromStorage(QString::fromLatin1(other)), StaffUserRole::cashier) << other;
  }
  EXPECT_EQ(salaryTypeFromStorage(QStringLiteral("daily")), SalaryType::daily);
  // Unknown salary text falls back to monthly.
  EXPECT_EQ(salaryTypeFromStorage(QStringLiteral("Daily")), SalaryType::monthly);
  EXPECT_EQ(labelOf(StaffUserRole::owner), QStringLiteral("Owner"));
  EXPECT_EQ(suffixOf(SalaryType::daily), QStringLiteral("/day"));
}

TEST(StaffRoles, SigningInSetsAndStoresTheRegistersRole) {
  StaffFixture fixture;
  EXPECT_EQ(fixture.container.read(staffRoleProvider), StaffRole::admin) << "a fresh install";
  signInStaff(fixture.container, memberWithRole("cashier"));
  // Polled because signInStaff is not awaited here and the preference may be written after it
  // returns.
  ASSERT_EVENTUALLY_EQ(fixture.container.read(preferencesProvider)->getString(QStringLiteral("staff_role_v1")),
                       std::optional<QString>(QStringLiteral("cashier")));
  ASSERT_EVENTUALLY_EQ(fixture.container.read(staffRoleProvider), StaffRole::cashier);
  signOutStaff(fixture.container);
  EXPECT_EQ(fixture.container.read(staffRoleProvider), StaffRole::cashier) << "the role stays after sign-out";
  signInStaff(fixture.container, memberWithRole("owner"));
  // An owner is stored as "admin" here: the register's role is kept apart from the member's own,
  // which has an owner value as well.
  ASSERT_EVENTUALLY_EQ(fixture.container.read(preferencesProvider)->getString(QStringLiteral("staff_role_v1")),
                       std::optional<QString>(QStringLiteral("admin")));
}

TEST(StaffSession, ADemotedOrDeactivatedMemberLosesTheirRightsAtOnce) {
  StaffFixture fixture;
  const std::int64_t asha = fixture.add(QStringLiteral("Asha"), QStringLiteral("4821"), StaffUserRole::owner);
  const std::int64_t meena = fixture.add(QStringLiteral("Meena"), QStringLiteral("7777"), StaffUserRole::admin);
  await(fixture.container.notifier(staffLoginEnabledProvider)->set(true));
  StaffLockGate gate(fixture.container, new QWidget);

  signInStaff(fixture.container, fixture.row(asha));
  ASSERT_TRUE(fixture.container.read(canManageProvider));
  // The session began with the row as it was at sign-in, so the rights can drop only if the change
  // in the database reaches it.
  await(fixture.staff()->update(asha, {.role = StaffUserRole::cashier}));
  ASSERT_EVENTUALLY(!fixture.container.read(canManageProvider));
  EXPECT_EQ(fixture.container.read(currentStaffProvider)->name, QStringLiteral("Asha")) << "still signed in";

  signInStaff(fixture.container, fixture.row(meena));
  ASSERT_TRUE(fixture.container.read(canManageProvider));
  // Deactivation ends the session, whereas the demotion above kept Asha signed in with fewer
  // rights.
  await(fixture.staff()->update(meena, {.isActive = false}));
  ASSERT_EVENTUALLY(!fixture.container.read(currentStaffProvider).has_value());
  EXPECT_FALSE(fixture.container.read(canManageProvider));

  // Asha is a cashier by now, so this last part is about the session ending with the row, not
  // about rights.
  signInStaff(fixture.container, fixture.row(asha));
  await(fixture.staff()->remove(asha));
  ASSERT_EVENTUALLY(!fixture.container.read(currentStaffProvider).has_value());
}

TEST(AdminOnlyRoutes, CoverTheirSubPathsButNoLookAlikes) {
  // A path counts when it equals a kept route or continues it after a slash: "/suppliers/7/bills"
  // falls under "/suppliers", and "/stock/" with its trailing slash still counts.
  for (const char* path : {"/items", "/suppliers", "/suppliers/7", "/suppliers/7/bills", "/stock/", "/waiter-devices",
                           "/gst-filing", "/settings/backup", "/returns", "/attendance"}) {
    EXPECT_TRUE(isAdminOnlyRoute(QString::fromLatin1(path))) << path;
  }
  // A plain prefix test would wrongly take "/suppliersx" and "/items-old". Case matters as well,
  // so "/Items" is not kept.
  for (const char* path : {"/suppliersx", "/items-old", "/Items", "/billing", "/dashboard", "/customers",
                           "/quotations", "/tables", "/kitchen", "/shifts", "/notifications", "/support",
                           "/printer-settings", "/restricted", "", "/"}) {
    EXPECT_FALSE(isAdminOnlyRoute(QString::fromLatin1(path))) << path;
  }
  EXPECT_EQ(adminRouteLabel(QStringLiteral("/items")), std::optional<QString>(QStringLiteral("Inventory")));
  EXPECT_EQ(adminRouteLabel(QStringLiteral("/returns")), std::optional<QString>(QStringLiteral("Returns & refunds")));
  // A kept route may have no label, so callers need an answer for nullopt.
  EXPECT_EQ(adminRouteLabel(QStringLiteral("/waiter-devices")), std::nullopt);
  // Labels go by the exact path, unlike isAdminOnlyRoute, which also accepts "/suppliers/7".
  EXPECT_EQ(adminRouteLabel(QStringLiteral("/suppliers/7")), std::nullopt);
}

}  // namespace
}  // namespace morvado
