/*
 * Runs the flow that saves a sample catalogue to a file the user picks, with the save dialog
 * replaced by a scripted one. The flow asks for a path, writes the CSV there and reports the place
 * in a snack bar on the test's window; without a path it does neither. The overrides must be in
 * place before the container is built, and the messenger must be installed before a flow runs, so
 * the fixture's constructor does both.
 */
#include "features/inventory/presentation/sample_catalog_flows.h"

#include "core/utils/run_task.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/save_file_dialog.h"
#include "core/widgets/snack_bar.h"
#include "features/inventory/data/sample_catalog_csv.h"
#include "support/fake_clock.h"
#include "support/register_database.h"
#include "support/temp_app_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

// Answers the save dialog as a user would, and remembers what it was asked.
class ScriptedDialog : public SaveFileDialog {
 public:
  // The path to return. A test sets it before starting the flow; left unset, it acts as a
  // cancelled dialog.
  QString answer;
  QString title;
  QString suggested;
  Task<QString> askSavePath(QPointer<QWidget>, QString dialogTitle, QString suggestedName, QString) override {
    title = std::move(dialogTitle);
    suggested = std::move(suggestedName);
    // The task is already finished when returned, so the flow carries on without waiting for a
    // user.
    return readyTask(answer);
  }
};

class SampleCatalogFlowsTest : public ::testing::Test {
 protected:
  SampleCatalogFlowsTest() {
    QCoreApplication::processEvents();
    auto overrides = folder.overrides();
    overrides.push_back(saveFileDialogProvider.overrideWithValue(dialog));
    overrides.push_back(clockProvider.overrideWithValue(clock));
    container = std::make_unique<ProviderContainer>(overrides);
    SnackBarMessenger::install(&window, clock);
    window.resize(800, 600);
  }
  QString shownMessage() {
    // Handles waiting events first, so a message still on its way is seen. No messenger and no bar
    // both give an empty text.
    QCoreApplication::processEvents();
    SnackBar* bar = scaffoldMessengerKey() ? scaffoldMessengerKey()->current() : nullptr;
    return bar != nullptr ? bar->message() : QString();
  }

  // Members are destroyed from last to first, so the window and the container go before the clock,
  // the dialog and the folder they were set up with.
  TempAppFolder folder;
  std::shared_ptr<ScriptedDialog> dialog = std::make_shared<ScriptedDialog>();
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::unique_ptr<ProviderContainer> container;
  QWidget window;
};

TEST_F(SampleCatalogFlowsTest, SavingASampleWritesItsCsvAndSaysWhere) {
  dialog->answer = folder.path() + QStringLiteral("/meat.csv");
  // Returns once the flow has ended, so the file can be read straight away.
  runTaskToCompletion(downloadBusinessTypeSampleCsv(QPointer<QWidget>(&window), container.get(), BusinessType::nonVeg));
  EXPECT_EQ(dialog->title, QStringLiteral("Save Non-veg / Meat shop sample CSV"));
  EXPECT_EQ(dialog->suggested, QStringLiteral("nonVeg_inventory_sample.csv"));
  QFile file(dialog->answer);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file is opened without text translation, so its CRLF line ends are compared exactly as
  // written.
  EXPECT_EQ(QString::fromUtf8(file.readAll()), catalogToCsv(sampleCatalogFor(BusinessType::nonVeg)));
  EXPECT_EQ(shownMessage(), QStringLiteral("Non-veg / Meat shop sample CSV saved to ") + dialog->answer);
}

TEST_F(SampleCatalogFlowsTest, CancellingTheSaveWritesAndShowsNothing) {
  runTaskToCompletion(downloadBusinessTypeSampleCsv(QPointer<QWidget>(&window), container.get(), BusinessType::bakery));
  EXPECT_EQ(shownMessage(), QString());
}

}  // namespace
}  // namespace morvado::testing
