/*
 * Checks staff PINs, the manager approval that depends on them, and who may change the staff
 * settings. PIN hashing is tested alone; the rest runs on a SettingsScreenFixture, whose container
 * supplies the repository, the preferences and the signed-in member. Members and switches are set
 * up through providers, then dialogs and sections are driven as a user would drive them, with
 * waits wherever an answer comes from a task.
 */
#include "core/database/app_database.h"
#include "features/staff/presentation/manager_approval.h"
#include "features/staff/presentation/manager_pin_dialog.h"
#include "features/staff/presentation/operations_section.h"
#include "features/staff/presentation/register_role_section.h"
#include "core/widgets/settings_tiles.h"
#include "features/staff/data/current_staff.h"
#include "features/staff/data/staff_access.h"
#include "features/staff/data/staff_pin.h"
#include "features/staff/data/staff_repository.h"
#include "features/staff/data/staff_settings.h"
#include "settings/settings_screen_fixture.h"
#include "settings/stored_preferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <optional>

namespace morvado {
namespace {

using testing::preferencesFileJson;
using testing::SettingsScreenFixture;
using testing::writePreferencesFile;

TEST(StaffPins, AreStoredOnlyAsSaltedHashesThatTakeTheRightPinAlone) {
  const QString first = hashStaffPin(QStringLiteral("4821"));
  const QString second = hashStaffPin(QStringLiteral("4821"));
  EXPECT_FALSE(first.contains(QStringLiteral("4821")));
  EXPECT_NE(first, second) << "each hash has its own salt";
  EXPECT_TRUE(staffPinMatches(QStringLiteral("4821"), first));
  EXPECT_TRUE(staffPinMatches(QStringLiteral("4821"), second));
  EXPECT_FALSE(staffPinMatches(QStringLiteral("4822"), first));
  EXPECT_FALSE(staffPinMatches(QStringLiteral("48210"), first));
  // Stored texts that hashStaffPin() did not make must match nothing, not even the bare PIN: a row
  // holding 4821 itself does not let 4821 in.
  for (const char* planted : {"4821", "", "pbkdf2-sha256$1$$", "pbkdf2-sha256$99999999$00$00", "sha1$1$ab$cd"}) {
    EXPECT_FALSE(staffPinMatches(QStringLiteral("4821"), QString::fromLatin1(planted))) << planted;
  }
}

class StaffTest : public ::testing::Test {
 protected:
  std::int64_t add(const QString& name, const QString& pin, StaffUserRole role) {
    return runTaskToCompletion(fixture.container.read(staffRepositoryProvider)->addStaff(name, pin, role));
  }

  // Turns PIN login on and sets canManageProvider to false directly, without signing anyone in.
  // managerApprovesWithPin() opens its prompt in this state, but not while PIN login is off.
  void signInAsNonManager() {
    runTaskToCompletion(fixture.container.notifier(staffLoginEnabledProvider)->set(true));
    fixture.container.notifier(canManageProvider)->set(false);
  }

  SettingsScreenFixture fixture;
};

TEST_F(StaffTest, TheStoredRowHoldsNoPinAndRefusedMembersAreNotStored) {
  add(QStringLiteral("  Asha  "), QStringLiteral("4821"), StaffUserRole::admin);
  struct Refusal {
    const char* name;
    const char* pin;
  };
  // In order: a blank name, too few digits, a letter, too many digits, and a PIN Asha already has.
  // The manager prompt takes a PIN without a name, so two members sharing one could not be told
  // apart.
  for (const Refusal& r : {Refusal{"  ", "1234"}, Refusal{"Ravi", "12"}, Refusal{"Ravi", "12a4"},
                           Refusal{"Ravi", "1234567"}, Refusal{"Ravi", "4821"}}) {
    EXPECT_THROW(add(QString::fromLatin1(r.name), QString::fromLatin1(r.pin), StaffUserRole::cashier), StaffRefused)
        << r.name << " / " << r.pin;
  }
  // Reads the table itself, past the repository. One row means the five refusals left nothing
  // behind, and the name has lost the spaces typed around it.
  const std::vector<QueryRow> rows = runTaskToCompletion(
      fixture.container.read(appDatabaseProvider)->customSelect(QStringLiteral("SELECT name, pin_hash FROM staff_users")).get());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].read<QString>(QStringLiteral("name")), QStringLiteral("Asha"));
  EXPECT_FALSE(rows[0].read<QString>(QStringLiteral("pin_hash")).contains(QStringLiteral("4821")));
}

TEST_F(StaffTest, ThePinPromptRefusesACashiersOrAWrongPinAndTakesAManagers) {
  add(QStringLiteral("Asha"), QStringLiteral("4821"), StaffUserRole::admin);
  add(QStringLiteral("Ravi"), QStringLiteral("1111"), StaffUserRole::cashier);
  const std::int64_t former = add(QStringLiteral("Meena"), QStringLiteral("7777"), StaffUserRole::admin);
  runTaskToCompletion(fixture.container.read(staffRepositoryProvider)->update(former, {.isActive = false}));
  signInAsNonManager();
  fixture.host.show();

  std::optional<bool> approved;
  // The lambda captures nothing and gets its pointers as parameters: those are kept in the
  // coroutine's frame, whereas captures would be gone with the temporary lambda once the task is
  // suspended.
  spawn([](QWidget* host, ProviderContainer* container, std::optional<bool>* result) -> Task<void> {
    *result = co_await managerApprovesWithPin(host, container);
  }(&fixture.host, &fixture.container, &approved));
  ASSERT_EVENTUALLY(fixture.host.findChild<ManagerPinDialog*>());
  auto* dialog = fixture.host.findChild<ManagerPinDialog*>();

  // A cashier's PIN, one nobody has, and that of a manager who was made inactive, each refused
  // with the same message.
  for (const char* wrong : {"1111", "0000", "7777"}) {
    SCOPED_TRACE(wrong);
    dialog->pinField()->setText(QString::fromLatin1(wrong));
    dialog->approveButton()->click();
    ASSERT_EVENTUALLY_EQ(dialog->errorText(), kWrongManagerPinMessage);
    // click() does nothing on a disabled button, so the next round has to wait until the button
    // can be pressed again.
    ASSERT_EVENTUALLY(dialog->approveButton()->isEnabled());
    EXPECT_TRUE(dialog->pinField()->text().isEmpty()) << "a refused PIN is cleared";
    EXPECT_FALSE(approved.has_value());
  }
  // Three wrong PINs in a row hold every PIN check back for a while.
  fixture.clock->advance(std::chrono::seconds(5));
  dialog->pinField()->setText(QStringLiteral("4821"));
  dialog->approveButton()->click();
  ASSERT_EVENTUALLY(approved.has_value());
  EXPECT_TRUE(*approved);
}

TEST_F(StaffTest, CancellingThePinPromptRefusesAndWithoutPinLoginNoPromptOpens) {
  std::optional<bool> withoutLogin;
  spawn([](QWidget* host, ProviderContainer* container, std::optional<bool>* result) -> Task<void> {
    *result = co_await managerApprovesWithPin(host, container);
  }(&fixture.host, &fixture.container, &withoutLogin));
  // With PIN login off the answer is true without a dialog, so this half must run before
  // signInAsNonManager() turns the login on.
  ASSERT_EVENTUALLY(withoutLogin.has_value());
  EXPECT_TRUE(*withoutLogin);
  EXPECT_FALSE(fixture.host.findChild<ManagerPinDialog*>());

  signInAsNonManager();
  fixture.host.show();
  std::optional<bool> cancelled;
  spawn([](QWidget* host, ProviderContainer* container, std::optional<bool>* result) -> Task<void> {
    *result = co_await managerApprovesWithPin(host, container);
  }(&fixture.host, &fixture.container, &cancelled));
  ASSERT_EVENTUALLY(fixture.dialog("managerPinDialog"));
  SettingsScreenFixture::press(fixture.dialog("managerPinDialog"), "Cancel");
  // Cancelling has to end the task with false; a prompt that just closed would leave the caller
  // waiting.
  ASSERT_EVENTUALLY(cancelled.has_value());
  EXPECT_FALSE(*cancelled);
}

TEST(OperationsSettings, TheShiftSwitchStoresItAndAddsTheShiftsRowRightUnderIt) {
  SettingsScreenFixture fixture;
  auto* section = fixture.show(new OperationsSection(fixture.container));
  ASSERT_EVENTUALLY(fixture.container.read(preferencesProvider)->loaded());
  EXPECT_FALSE(section->rowTitles().contains(QStringLiteral("Open shifts screen")));
  // Taken before the switch is turned on, so the new row is expected at this index plus one and
  // not merely somewhere in the section.
  const qsizetype shiftRow = section->rowTitles().indexOf(QStringLiteral("Shift management"));

  section->shiftSwitch()->toggle()->click();

  // Polls until the write has reached the file; a missing file or key counts as false meanwhile.
  ASSERT_EVENTUALLY(preferencesFileJson(fixture.folder).value("shift_management_enabled", false) == true);
  ASSERT_EVENTUALLY_EQ(section->rowTitles().value(shiftRow + 1), QStringLiteral("Open shifts screen"));
}

struct AccessCase {
  bool pinLogin;
  bool canManage;
  bool shiftSwitchEditable;
  bool roleEditable;
};

TEST(StaffAccess, WhoMayChangeTheShiftSwitchAndTheRegisterRole) {
  // With PIN login off both settings are open. With it on, a manager may still change the shift
  // switch, but the register role is locked even for a manager.
  const AccessCase cases[] = {
      {false, true, true, true},
      {true, false, false, false},
      {true, true, true, false},
  };
  for (const AccessCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "PIN login " << c.pinLogin << ", may manage " << c.canManage);
    SettingsScreenFixture fixture;
    // Has to be in place before the sections start loading the preferences.
    writePreferencesFile(fixture.folder, c.pinLogin ? R"({"staff_login_enabled": true})" : "{}");
    // Who may manage follows the member signed in.
    fixture.container.notifier(currentStaffProvider)
        ->set(StaffUser{.id = 1, .name = QStringLiteral("Asha"), .pinHash = QStringLiteral("x"),
                        .role = c.canManage ? QStringLiteral("admin") : QStringLiteral("cashier"), .isActive = true});
    auto* operations = fixture.show(new OperationsSection(fixture.container));
    auto* role = new RegisterRoleSection(fixture.container, &fixture.host);
    ASSERT_EVENTUALLY(fixture.container.read(preferencesProvider)->loaded());
    ASSERT_EVENTUALLY_EQ(fixture.container.read(staffLoginEnabledProvider), c.pinLogin);
    ASSERT_EVENTUALLY_EQ(operations->shiftSwitch()->toggle()->isEnabled(), c.shiftSwitchEditable);
    ASSERT_EVENTUALLY_EQ(role->cashierButton()->isEnabled(), c.roleEditable);
  }
}

}  // namespace
}  // namespace morvado
