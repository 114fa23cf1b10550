// Opening a cash shift: the "Open shift" dialog and ShiftService::open on a
// real database file.
#include "features/shifts/presentation/open_shift_dialog.h"
#include "core/database/app_database.h"
#include "core/database/generated/shifts_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/run_task.h"
#include "features/shifts/data/shift_service.h"
#include "features/staff/data/current_staff.h"
#include "support/await_task.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

namespace morvado {
namespace {

using testing::await;

using Answer = std::optional<std::optional<std::int64_t>>;

// Runs the dialog as a task and keeps its result. The outer optional of Answer stays empty until
// the dialog has answered; the inner one is the shift's id, or empty after Cancel, so a cancelled
// dialog differs from one still open.
Task<void> showInto(QPointer<QWidget> host, ProviderContainer* container, std::shared_ptr<Answer> answer) {
  Task<std::optional<std::int64_t>> asking = showOpenShiftDialog(host, container);
  *answer = co_await std::move(asking);
}

class OpenShiftDialogTest : public ::testing::Test {
 protected:
  OpenShiftDialogTest() {
    await(container.read(preferencesProvider)->load());
    host.resize(600, 400);
    host.show();
  }
  ~OpenShiftDialogTest() override {
    // Lets the last writes answer before the folder goes.
    await(database()->select(database()->shifts()).get());
  }

  std::shared_ptr<AppDatabase> database() { return container.read(appDatabaseProvider); }
  std::vector<Shift> shifts() { return await(database()->select(database()->shifts()).get()); }

  // Shows the dialog, lets `answer` act on it, and gives what the dialog gave.
  std::optional<std::int64_t> runDialog(const std::function<void(QDialog&, QLineEdit&)>& answer) {
    auto given = std::make_shared<Answer>();
    spawn(showInto(&host, &container, given));
    QDialog* dialog = nullptr;
    EXPECT_TRUE(testing::waitUntil([&dialog] {
      // The dialog is its own window, so it is looked for among the top-level ones. Hidden ones
      // are passed over, as a dialog from an earlier call may not be deleted yet.
      for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QStringLiteral("openShiftDialog") && window->isVisible()) {
          dialog = static_cast<QDialog*>(window);
        }
      }
      return dialog != nullptr;
    }));
    if (dialog == nullptr) return std::nullopt;
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Open shift"));
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("openingCashField"));
    EXPECT_EQ(field->text(), QStringLiteral("0"));
    answer(*dialog, *field);
    EXPECT_TRUE(testing::waitUntil([&given] { return given->has_value(); }));
    // An answer that never came turns into the same empty value as Cancel; the failed wait above
    // tells the two apart.
    return given->value_or(std::nullopt);
  }
  // Clicks by the exact button text. With no such button nothing happens, and runDialog() then
  // fails waiting for its answer.
  static void press(QDialog& dialog, const QString& text) {
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
      if (button->text() == text) button->click();
    }
  }

  // Members are destroyed in reverse order, so the window goes first, then the container that
  // works in the folder, and the folder last.
  testing::TempAppFolder folder;
  ProviderContainer container{folder.overrides()};
  QWidget host;
};

TEST_F(OpenShiftDialogTest, ConfirmOpensOneShiftAndASecondConfirmKeepsIt) {
  const std::optional<std::int64_t> first = runDialog([](QDialog&, QLineEdit& field) {
    // The field starts with 0; without selecting it, the typed digits would be added to it instead
    // of replacing it.
    field.selectAll();
    QTest::keyClicks(&field, QStringLiteral("12a5.5x"));  // only digits and the point go in
    EXPECT_EQ(field.text(), QStringLiteral("125.5"));
    QTest::keyClick(&field, Qt::Key_Return);
  });
  ASSERT_TRUE(first.has_value());
  std::vector<Shift> stored = shifts();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].id, *first);
  EXPECT_EQ(stored[0].openingCash, 125.5);
  EXPECT_EQ(stored[0].openedBy, std::nullopt);  // no staff login
  EXPECT_EQ(stored[0].closedAt, std::nullopt);

  const std::optional<std::int64_t> second = runDialog([](QDialog& dialog, QLineEdit& field) {
    field.setText(QStringLiteral("999"));
    press(dialog, QStringLiteral("Open shift"));
  });
  // The second confirm gives the id of the shift already open and drops the 999, so one row
  // remains.
  EXPECT_EQ(second, first);
  stored = shifts();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].openingCash, 125.5);  // the open shift keeps its float
}

TEST_F(OpenShiftDialogTest, CancelWritesNothingAndAnEmptiedFieldOpensWithNothingInTheDrawer) {
  EXPECT_EQ(runDialog([](QDialog& dialog, QLineEdit& field) {
              field.setText(QStringLiteral("300"));
              press(dialog, QStringLiteral("Cancel"));
            }),
            std::nullopt);
  EXPECT_TRUE(shifts().empty());

  // openedBy takes the name of the signed-in member, here with PIN login on; in the test above,
  // without login, it stays empty.
  await(container.notifier(staffLoginEnabledProvider)->set(true));
  container.notifier(currentStaffProvider)->set(StaffUser{.id = 2, .name = QStringLiteral("Asha")});
  const std::optional<std::int64_t> opened = runDialog([](QDialog& dialog, QLineEdit& field) {
    // An emptied field reads as 0 and still opens a shift.
    field.clear();
    press(dialog, QStringLiteral("Open shift"));
  });
  ASSERT_TRUE(opened.has_value());
  const std::vector<Shift> stored = shifts();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].openingCash, 0);
  EXPECT_EQ(stored[0].openedBy, QStringLiteral("Asha"));
}

TEST_F(OpenShiftDialogTest, TwoOpensAtOnceOpenOneShift) {
  const std::shared_ptr<ShiftService> service = container.read(shiftServiceProvider);
  auto first = std::make_shared<std::optional<std::int64_t>>();
  auto second = std::make_shared<std::optional<std::int64_t>>();
  // Both are under way before either has read whether a shift is open.
  spawn([](std::shared_ptr<ShiftService> shifts, std::shared_ptr<std::optional<std::int64_t>> id) -> Task<void> {
    *id = co_await shifts->open(std::nullopt, 100);
  }(service, first));
  spawn([](std::shared_ptr<ShiftService> shifts, std::shared_ptr<std::optional<std::int64_t>> id) -> Task<void> {
    *id = co_await shifts->open(std::nullopt, 200);
  }(service, second));
  ASSERT_TRUE(testing::waitUntil([&] { return first->has_value() && second->has_value(); }));
  // The second call must find the shift made by the first: both get one id, and the float is 100
  // from the call started first, not 200.
  EXPECT_EQ(*first, *second);
  const std::vector<Shift> stored = shifts();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].openingCash, 100);
  EXPECT_EQ(await(service->openShift())->id, **first);
}

TEST(OpeningCash, TextThatIsNoNumberCountsAsNothing) {
  // A text is taken as a number whole or not at all: 1.2.3 gives 0, not 1.2. The exact comparison
  // works because values such as 12.5 and 0.5 have exact binary forms.
  const struct {
    const char* text;
    double cash;
  } cases[] = {{"", 0}, {"0", 0}, {"12.50", 12.5}, {"1500", 1500}, {".5", 0.5}, {".", 0}, {"1.2.3", 0}};
  for (const auto& test : cases) EXPECT_EQ(parseCashAmount(QString::fromLatin1(test.text)), test.cash) << test.text;
}

}  // namespace
}  // namespace morvado
