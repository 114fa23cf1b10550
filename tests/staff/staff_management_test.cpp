// The staff screen and its edit dialog, clicked and typed on the real widgets
// over a real database file.
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/snack_bar.h"
#include "features/staff/data/current_staff.h"
#include "features/staff/data/keep_admin_rule.h"
#include "features/staff/data/staff_access.h"
#include "features/staff/presentation/staff_edit_dialog.h"
#include "features/staff/presentation/staff_management_screen.h"
#include "staff/staff_fixture.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::await;
using testing::StaffFixture;

// Drives the staff screen and its edit dialog through menu entries, clicks and typed keys, then
// compares what they show with the rows in the database. Each test adds its members, sets the
// login switch and the signed-in member where it needs them, and only then works the screen.
// Screen and database are joined by asynchronous reads and writes, so the tests poll for a result
// before they go on to the next step. The rule they return to is that PIN login must leave an
// active Owner or Admin with a PIN.
const QString kKeepAdminRefusal = QStringLiteral(
    "PIN login is on — keep at least one active Owner or Admin with a PIN, or turn PIN login off first.");

class StaffScreenTest : public ::testing::Test {
 protected:
  // The messenger gets the fixture's fake clock, which no test here advances, so a bar's time does
  // not run on while a test waits.
  StaffScreenTest() {
    host.resize(1000, 700);
    SnackBarMessenger::install(&host, fixture.clock);
  }

  // The host owns the screen and deletes it, so the pointer holds for the whole test. The host has
  // no layout, hence the resize by hand. It is shown after the screen is made because Qt shows
  // existing children with their parent, while a child added to a visible parent stays hidden.
  StaffManagementScreen* showScreen() {
    auto* screen = new StaffManagementScreen(fixture.container, &host);
    screen->resize(host.size());
    host.show();
    return screen;
  }
  // Gives an empty text both without a messenger and without a bar, so it can be polled before a
  // message has appeared.
  QString snackBar() const {
    const SnackBar* bar = scaffoldMessengerKey() ? scaffoldMessengerKey()->current() : nullptr;
    return bar ? bar->message() : QString();
  }
  // The screen opens the dialog itself and hands out no pointer, so the search covers all widgets
  // of the application. The visibility check passes over a dialog that is closed but not yet
  // deleted.
  static StaffEditDialog* visibleDialog() {
    for (QWidget* any : QApplication::allWidgets()) {
      if (auto* dialog = qobject_cast<StaffEditDialog*>(any); dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
  }
  // A function that returns a value cannot use ASSERT, so a timeout records a failure and returns
  // null.
  StaffEditDialog* openDialog() {
    EXPECT_TRUE(testing::waitUntil([] { return visibleDialog() != nullptr; }));
    return visibleDialog();
  }
  // Reads the database afresh, not the list that the screen holds.
  std::vector<StaffUser> members() { return await(fixture.staff()->allStaff()); }

  // Declared before host, so it is destroyed after it: the screen goes while the container it uses
  // still exists.
  StaffFixture fixture;
  QWidget host;
};

TEST_F(StaffScreenTest, TheLastOwnerWithAPinCannotBeDeactivatedWhileLoginIsOn) {
  const std::int64_t asha = fixture.add(QStringLiteral("Asha"), QStringLiteral("4821"), StaffUserRole::owner);
  const std::int64_t ravi = fixture.add(QStringLiteral("Ravi"), QStringLiteral("1111"), StaffUserRole::cashier);
  await(fixture.container.notifier(staffLoginEnabledProvider)->set(true));
  signInStaff(fixture.container, fixture.row(asha));
  StaffManagementScreen* screen = showScreen();
  ASSERT_EVENTUALLY_EQ(screen->memberLines().size(), 2);

  // Asha is the one owner, and Ravi's PIN does not help because he is a cashier.
  screen->chooseMenuEntry(asha, QStringLiteral("Deactivate"));
  ASSERT_EVENTUALLY_EQ(snackBar(), kKeepAdminRefusal);
  EXPECT_TRUE(fixture.row(asha).isActive);
  const std::vector<StaffUser> list = members();
  // With nullopt the rule is asked about the list without that member. Without Asha only a cashier
  // is left, so it fails; without Ravi, Asha still satisfies it. Nothing is deleted here.
  EXPECT_FALSE(keepsAdminLogin(list, fixture.row(asha), std::nullopt)) << "nor deleted";
  EXPECT_TRUE(keepsAdminLogin(list, fixture.row(ravi), std::nullopt));

  screen->chooseMenuEntry(ravi, QStringLiteral("Deactivate"));
  ASSERT_EVENTUALLY(!fixture.row(ravi).isActive);
  ASSERT_EVENTUALLY(screen->memberLines().contains(QStringLiteral("Ravi — Cashier • inactive")));
  screen->chooseMenuEntry(ravi, QStringLiteral("Activate"));
  ASSERT_EVENTUALLY(fixture.row(ravi).isActive);
}

TEST_F(StaffScreenTest, TheSignedInMemberHasNoDeleteAndACashierSeesNoMenuAtAll) {
  const std::int64_t asha = fixture.add(QStringLiteral("Asha"), QStringLiteral("4821"), StaffUserRole::owner);
  const std::int64_t meena = fixture.add(QStringLiteral("Meena"), QStringLiteral("7777"), StaffUserRole::admin);
  const std::int64_t ravi = fixture.add(QStringLiteral("Ravi"), QStringLiteral("1111"), StaffUserRole::cashier);
  await(fixture.container.notifier(staffLoginEnabledProvider)->set(true));
  signInStaff(fixture.container, fixture.row(asha));
  StaffManagementScreen* screen = showScreen();
  // The menu leaves out Delete for the member who is signed in; Meena's has it.
  ASSERT_EVENTUALLY_EQ(screen->menuEntries(asha), (QStringList{"Edit", "Deactivate"}));
  EXPECT_EQ(screen->menuEntries(meena), (QStringList{"Edit", "Deactivate", "Delete"}));
  EXPECT_TRUE(screen->lockButton()->isVisible());
  EXPECT_EQ(screen->lockButton()->text(), QStringLiteral("Lock (Asha)"));
  EXPECT_TRUE(screen->memberLines().contains(QStringLiteral("Asha — Owner • signed in")));

  // Unlike in the test before, this succeeds, because Meena is an active admin with a PIN of her
  // own.
  screen->chooseMenuEntry(asha, QStringLiteral("Deactivate"));
  ASSERT_EVENTUALLY(!fixture.row(asha).isActive) << "another admin with a PIN remains";

  // Replaces Asha's session without a sign-out in between. The open screen has to take away the
  // menus and the add button and disable the switch by itself.
  signInStaff(fixture.container, fixture.row(ravi));
  ASSERT_EVENTUALLY(screen->menuEntries(meena).isEmpty());
  EXPECT_FALSE(screen->addButton()->isVisible());
  EXPECT_FALSE(screen->loginSwitch()->isEnabled());
}

TEST_F(StaffScreenTest, PinLoginTurnsOnOnlyWithAnAdminWhoHasAPinAndOffSignsOut) {
  fixture.add(QStringLiteral("Ravi"), QStringLiteral("1111"), StaffUserRole::cashier);
  StaffManagementScreen* screen = showScreen();
  ASSERT_EVENTUALLY_EQ(screen->memberLines().size(), 1);
  screen->loginSwitch()->click();
  ASSERT_EVENTUALLY_EQ(snackBar(),
                       QStringLiteral("Add at least one Owner or Admin with a PIN before turning on PIN login."));
  // A click flips a checkable button by itself, so after a refusal the switch has to be put back
  // to match the stored setting.
  EXPECT_FALSE(screen->loginSwitch()->isChecked());
  EXPECT_FALSE(fixture.container.read(staffLoginEnabledProvider));

  const std::int64_t asha = fixture.add(QStringLiteral("Asha"), QStringLiteral("4821"), StaffUserRole::admin);
  // Waits until the screen has Asha in its list, so that the click comes after the change that
  // permits it.
  ASSERT_EVENTUALLY_EQ(screen->memberLines().size(), 2);
  screen->loginSwitch()->click();
  ASSERT_EVENTUALLY(fixture.container.read(staffLoginEnabledProvider));
  EXPECT_FALSE(fixture.container.read(canManageProvider)) << "nobody is signed in yet";

  signInStaff(fixture.container, fixture.row(asha));
  // The switch needs someone who may manage, and Qt ignores a click on a disabled button, so the
  // test waits for Asha's rights to arrive first.
  ASSERT_EVENTUALLY(screen->loginSwitch()->isEnabled());
  screen->loginSwitch()->click();
  ASSERT_EVENTUALLY(!fixture.container.read(staffLoginEnabledProvider));
  EXPECT_FALSE(fixture.container.read(currentStaffProvider)) << "turning login off signs out";
}

TEST_F(StaffScreenTest, TheDialogChecksTheNameThePinAndItsUseBeforeSaving) {
  StaffManagementScreen* screen = showScreen();
  // An empty list that has loaded differs from one still loading. The dialog offers Owner for the
  // first member, so the list must be known to be empty before it opens.
  ASSERT_EVENTUALLY(fixture.container.read(staffUsersProvider).hasValue());
  QTest::mouseClick(screen->addButton(), Qt::LeftButton);
  StaffEditDialog* dialog = openDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->roleChoice()->currentText(), QStringLiteral("Owner")) << "the first member is the owner";
  EXPECT_EQ(dialog->pinField()->echoMode(), QLineEdit::Password);

  struct Attempt {
    const char* name;
    const char* pin;
    const char* error;
  };
  // Each attempt has one fault, so the message shows which check ran: the empty name comes with a
  // good PIN, and the bad PINs with a good name.
  const Attempt attempts[] = {
      {"", "4821", "Enter a name"},
      {"Asha", "", "Set a 4–6 digit PIN"},
      {"Asha", "482", "Set a 4–6 digit PIN"},
  };
  for (const Attempt& a : attempts) {
    dialog->nameField()->setText(QString::fromLatin1(a.name));
    dialog->pinField()->setText(QString::fromLatin1(a.pin));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // Read as UTF-8 because of the dash in "4–6"; Latin-1 would garble it.
    ASSERT_EVENTUALLY_EQ(dialog->errorText(), QString::fromUtf8(a.error));
  }
  // The field still holds "482" from the last attempt and the keys are added to it: "1" and "9" go
  // in, "a" and "z" are dropped.
  QTest::keyClicks(dialog->pinField(), QStringLiteral("1a9z"));
  EXPECT_EQ(dialog->pinField()->text(), QStringLiteral("48219")) << "digits only";
  // "48219" takes one more 9 and becomes "482199"; the second 9 would be a seventh digit and is
  // dropped.
  QTest::keyClicks(dialog->pinField(), QStringLiteral("99"));
  EXPECT_EQ(dialog->pinField()->text().size(), 6) << "at most 6";
  dialog->pinField()->setText(QStringLiteral("4821"));
  QTest::keyClicks(dialog->salaryField(), QStringLiteral("25000"));
  QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(members().size(), 1u);
  EXPECT_EQ(members()[0].role, QStringLiteral("owner"));
  EXPECT_EQ(members()[0].salaryAmount, 25000);

  ASSERT_EVENTUALLY(!visibleDialog()) << "a saved dialog closes";
  QTest::mouseClick(screen->addButton(), Qt::LeftButton);
  // The wait for the first dialog to close matters here, since openDialog returns whichever
  // visible dialog it finds and could pick up the old one.
  dialog = openDialog();
  EXPECT_EQ(dialog->roleChoice()->currentText(), QStringLiteral("Cashier")) << "later members are cashiers";
  dialog->nameField()->setText(QStringLiteral("Ravi"));
  dialog->pinField()->setText(QStringLiteral("4821"));
  QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(dialog->errorText(), QStringLiteral("That PIN is already used by someone else"));
  // The taken PIN stays in the field, but with login off it no longer blocks the save, and Ravi is
  // stored without a login.
  dialog->loginSwitch()->setChecked(false);
  QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(members().size(), 2u);
  ASSERT_EVENTUALLY(screen->memberLines().contains(QStringLiteral("Ravi — No login")));
}

TEST_F(StaffScreenTest, EditingKeepsAnAdminLoginAndABlankPinKeepsThePin) {
  const std::int64_t asha = fixture.add(QStringLiteral("Asha"), QStringLiteral("4821"), StaffUserRole::owner);
  // 1250050 paise is 12500.50, which is not a whole number and so shows the rounding below.
  await(fixture.staff()->update(asha, {.phone = QStringLiteral("98450 12345"), .salaryAmount = Money::fromPaise(1250050)}));
  await(fixture.container.notifier(staffLoginEnabledProvider)->set(true));
  signInStaff(fixture.container, fixture.row(asha));
  StaffManagementScreen* screen = showScreen();
  ASSERT_EVENTUALLY_EQ(screen->memberLines().size(), 1);
  screen->chooseMenuEntry(asha, QStringLiteral("Edit"));
  StaffEditDialog* dialog = openDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->salaryField()->text(), QStringLiteral("12501")) << "shown as a whole number";
  // Making Asha a cashier would leave no Owner or Admin, so the save is refused and the dialog
  // stays open for the next try.
  dialog->roleChoice()->setCurrentIndex(dialog->roleChoice()->findText(QStringLiteral("Cashier")));
  QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
  // The dialog's text is shorter than kKeepAdminRefusal: it lacks the advice to turn PIN login off
  // first.
  ASSERT_EVENTUALLY_EQ(dialog->errorText(),
                       QStringLiteral("PIN login is on — keep at least one active Owner or Admin with a PIN."));
  EXPECT_EQ(fixture.row(asha).role, QStringLiteral("owner"));

  // Taken before the second save. Each new hash has its own salt, so an equal text afterwards
  // shows that the PIN was not hashed again.
  const QString pinHash = fixture.row(asha).pinHash;
  dialog->roleChoice()->setCurrentIndex(dialog->roleChoice()->findText(QStringLiteral("Admin")));
  dialog->phoneField()->clear();
  QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(fixture.row(asha).role, QStringLiteral("admin"));
  EXPECT_EQ(fixture.row(asha).pinHash, pinHash) << "a blank PIN keeps the PIN";
  EXPECT_EQ(fixture.row(asha).phone, std::nullopt) << "an emptied phone is cleared";
  // The half is rounded up, and saving the untouched field keeps the whole number it showed.
  EXPECT_EQ(fixture.row(asha).salaryAmount, 12501);
}

}  // namespace
}  // namespace morvado
