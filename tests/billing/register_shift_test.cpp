// The register and the cash shift: the status bar's shift chip, and the
// open-shift prompt when the register opens.
#include "billing/register_fixture.h"
#include "core/database/generated/shifts_table.h"
#include "core/widgets/elided_label.h"
#include "features/billing/presentation/billing_screen.h"
#include "features/billing/presentation/cart_view.h"
#include "features/billing/presentation/register_status_bar.h"
#include "features/shifts/data/shift_service.h"
#include "features/staff/data/staff_settings.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace morvado {
namespace {

using testing::await;

// Both colours carry a full FF alpha because chip() looks for the eight-digit form in the label's
// style sheet, so 0xFF38A169 is searched as #ff38a169.
constexpr QRgb kGreen = 0xFF38A169;
constexpr QRgb kRed = 0xFFE53E3E;

// Finds the dialog among the application's top-level windows by object name. The visibility test
// matters: a dialog that was closed but not yet deleted must count as gone. The cast is unchecked,
// so only a QDialog may carry this name.
QDialog* openShiftDialog() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == QStringLiteral("openShiftDialog") && window->isVisible()) {
      return static_cast<QDialog*>(window);
    }
  }
  return nullptr;
}

class RegisterShiftTest : public testing::RegisterTest {
 protected:
  void manageShifts(bool on) { await(container->notifier(shiftManagementEnabledProvider)->set(on)); }
  // Returns the new shift's id, which the chip is expected to show after the #.
  std::int64_t openShift(double cash) { return await(container->read(shiftServiceProvider)->open(std::nullopt, cash)); }
  std::vector<Shift> shifts() { return await(database()->select(database()->shifts()).get()); }
  // The chip's text and whether it shows in the colour.
  static std::pair<QString, bool> chip(BillingScreen& screen, QRgb colour) {
    // The chip is looked up afresh on each call, so a polling assertion can watch it appear or
    // vanish. Without a chip the placeholder text comes back instead of a crash, and polling goes
    // on. The label's full text is compared, so a narrow bar that elides it does not change the
    // result.
    const auto* chip = screen.statusBar()->findChild<QWidget*>(QStringLiteral("shiftChip"));
    if (chip == nullptr) return {QStringLiteral("(no chip)"), false};
    const auto* label = chip->findChild<ElidedLabel*>(QStringLiteral("chipText"));
    return {label->fullText(), label->styleSheet().contains(QColor::fromRgba(colour).name(QColor::HexArgb))};
  }
  // ASSERT_NE needs a void function and leaves only this helper, so a missing chip is recorded as
  // a failure while the calling test runs on.
  static void tap(BillingScreen& screen, const QString& name) {
    QWidget* chip = screen.statusBar()->findChild<QWidget*>(name);
    ASSERT_NE(chip, nullptr) << name.toStdString();
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
  }
};

TEST_F(RegisterShiftTest, TheShiftChipInBothLayoutsWithAndWithoutAnOpenShift) {
  BillingScreen screen(*container, std::nullopt, [](const QString&) {});
  screen.resize(1200, 800);
  screen.show();
  settle();
  EXPECT_EQ(chip(screen, kRed).first, QStringLiteral("(no chip)"));  // shift management is off

  manageShifts(true);
  // Polled because the setting reaches the chip through later events. Both halves must match, text
  // and red colour.
  ASSERT_EVENTUALLY_EQ(chip(screen, kRed), std::make_pair(QStringLiteral("No shift — tap to open"), true));
  screen.resize(700, 800);
  // Read straight after the resize without waiting, so the narrow layout has to shorten the text
  // during the resize itself.
  EXPECT_EQ(chip(screen, kRed), std::make_pair(QStringLiteral("No shift"), true));
  const std::int64_t id = openShift(500);
  ASSERT_EVENTUALLY_EQ(chip(screen, kGreen), std::make_pair(QStringLiteral("#%1").arg(id), true));
  screen.resize(1200, 800);
  EXPECT_EQ(chip(screen, kGreen), std::make_pair(QStringLiteral("Shift #%1").arg(id), true));
  EXPECT_EQ(screen.statusBar()->chipText(QStringLiteral("scannerChip")), QStringLiteral("Scanner Ready"));

  // The chips show changes in place: the cart's count changes its chip's text, not the chip.
  QWidget* items = screen.statusBar()->findChild<QWidget*>(QStringLiteral("itemsChip"));
  // One cart line with quantity 2 must read "2 items": the chip counts units, not lines.
  cart()->addItem(insertItem({.name = QStringLiteral("Tea"), .price = 10}), 2);
  settle();
  EXPECT_EQ(screen.statusBar()->findChild<QWidget*>(QStringLiteral("itemsChip")), items);
  EXPECT_EQ(screen.statusBar()->chipText(QStringLiteral("itemsChip")), QStringLiteral("2 items"));

  manageShifts(false);
  EXPECT_EQ(chip(screen, kGreen).first, QStringLiteral("(no chip)"));
}

TEST_F(RegisterShiftTest, TappingNoShiftOpensTheDialogAndItsShiftTurnsTheChipGreen) {
  manageShifts(true);
  BillingScreen screen(*container, std::nullopt, [](const QString&) {});
  screen.resize(1200, 800);
  screen.show();
  ASSERT_EVENTUALLY_EQ(chip(screen, kRed).first, QStringLiteral("No shift — tap to open"));
  tap(screen, QStringLiteral("shiftChip"));
  ASSERT_EVENTUALLY(openShiftDialog() != nullptr);
  QDialog* dialog = openShiftDialog();
  auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("openingCashField"));
  field->setText(QStringLiteral("750"));
  QTest::keyClick(field, Qt::Key_Return);
  // The row count is asserted before the index below is used, since shifts()[0] on an empty table
  // would be undefined behaviour.
  ASSERT_EVENTUALLY_EQ(shifts().size(), 1u);
  EXPECT_EQ(shifts()[0].openingCash, 750);
  ASSERT_EVENTUALLY_EQ(chip(screen, kGreen), std::make_pair(QStringLiteral("Shift #%1").arg(shifts()[0].id), true));
  EXPECT_EQ(openShiftDialog(), nullptr);
}

struct PromptCase {
  const char* name;
  bool managed;
  bool shiftOpen;
  bool prompts;
};

// RegisterShiftTest already brings in the gtest Test base, so the parameter comes through
// WithParamInterface; TestWithParam would add a second Test base.
class RegisterShiftPromptTest : public RegisterShiftTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(RegisterShiftPromptTest, PromptsOnlyWhenShiftsAreManagedAndNoneIsOpen) {
  const PromptCase& wanted = GetParam();
  // The setting and the shift are in place before the screen is built, so the register opens with
  // the state the case describes.
  manageShifts(wanted.managed);
  if (wanted.shiftOpen) openShift(100);
  BillingScreen screen(*container, std::nullopt, [](const QString&) {});
  screen.resize(1200, 800);
  screen.show();
  settle();
  // The boundary is tried from both sides: 299 ms must show nothing, and the 1 ms added below
  // reaches exactly 300.
  clock->advance(std::chrono::milliseconds(299));
  settle();
  EXPECT_EQ(openShiftDialog(), nullptr);  // not before 300 ms
  clock->advance(std::chrono::milliseconds(1));
  settle();
  settle();
  // The cases without a prompt end here; the steps after this need an open dialog.
  if (!wanted.prompts) {
    EXPECT_EQ(openShiftDialog(), nullptr);
    return;
  }
  ASSERT_EVENTUALLY(openShiftDialog() != nullptr);
  // Dismissing it opens no shift and leaves the register as it was.
  for (QAbstractButton* button : openShiftDialog()->findChildren<QAbstractButton*>()) {
    if (button->text() == QStringLiteral("Cancel")) button->click();
  }
  ASSERT_EVENTUALLY(openShiftDialog() == nullptr);
  settle();
  EXPECT_TRUE(shifts().empty());
  // A modal window left behind would block input to the register even with the dialog out of
  // sight.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  cart()->addItem(insertItem({.name = QStringLiteral("Tea"), .price = 10}));
  settle();
  EXPECT_EQ(screen.cartView()->lineRows().size(), 1);
  EXPECT_EQ(chip(screen, kRed).first, QStringLiteral("No shift — tap to open"));
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RegisterShiftPromptTest,
                         ::testing::Values(PromptCase{"managedWithoutShift", true, false, true},
                                           PromptCase{"managedWithOpenShift", true, true, false},
                                           PromptCase{"notManaged", false, false, false}),
                         [](const ::testing::TestParamInfo<PromptCase>& info) { return info.param.name; });

TEST_F(RegisterShiftTest, NoPromptAfterTheRegisterClosed) {
  manageShifts(true);
  // Held by pointer so that the screen can be destroyed in mid-test, before the 300 ms have
  // passed. Shifts are managed and none is open, the same state in which managedWithoutShift does
  // get its prompt.
  auto screen = std::make_unique<BillingScreen>(*container, std::nullopt, [](const QString&) {});
  screen->show();
  settle();
  screen.reset();
  clock->advance(std::chrono::milliseconds(300));
  settle();
  settle();
  EXPECT_EQ(openShiftDialog(), nullptr);
}

}  // namespace
}  // namespace morvado
