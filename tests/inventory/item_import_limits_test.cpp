// An items file beyond what a sheet may hold is refused while it is read, or
// by its size before, with a sentence, the same for CSV as for XLSX: the owner
// imports it from the items screen of the running register and reads why
// nothing was imported.
#include "app/app_router.h"
#include "core/utils/run_task.h"
#include "core/widgets/app_snack_bar.h"
#include "features/inventory/data/csv_text.h"
#include "features/inventory/presentation/items_screen.h"
#include "features/waiter/data/waiter_mode.h"
#include "frame/register_fixture.h"
#include "support/visible_widgets.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

QString snackBarText() {
  return scaffoldMessengerKey() && scaffoldMessengerKey()->current() ? scaffoldMessengerKey()->current()->message()
                                                                     : QString();
}

QWidget* shownWindowWithButton(const QString& text) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && visibleButton(window, text)) return window;
  }
  return nullptr;
}

// A file of many rows, and files so large that their size alone refuses them
// (sparse: no disk is spent) before a byte of them is read.
TEST(ItemImportLimits, FilesBeyondWhatASheetHoldsAreRefusedWithASentence) {
  WaiterMode::active().set(false);
  RegisterFixture app;
  const QDir folder(app.folder.path());
  {
    QFile csv(folder.filePath(QStringLiteral("big.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    QByteArray lines = "Name,RetailPrice\n";
    lines.reserve(8 * 1024 * 1024);
    for (std::int64_t row = 1; row <= SheetLimits::kMaxRows; ++row) lines += "Tea,10\n";
    csv.write(lines);
  }
  for (const char* huge : {"huge.csv", "huge.xlsx"}) {
    QFile file(folder.filePath(QString::fromLatin1(huge)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Name,RetailPrice\n");
    ASSERT_TRUE(file.resize(SheetLimits::kMaxFileBytes + 1));
  }
  app.storePreferences(R"({"business_type_v1": "retail", "onboarding_welcome_tour_completed": true})");
  auto root = app.start({1366, 768});
  ASSERT_EVENTUALLY_EQ(root->bootstrap()->screen(), AppBootstrap::Screen::register_);
  root->container().read(goRouterProvider)->go(QStringLiteral("/items"));
  ItemsScreen* items = nullptr;
  ASSERT_EVENTUALLY((items = visibleWidget<ItemsScreen>(root.get())) != nullptr);
  const std::shared_ptr<AppDatabase> db = root->container().read(appDatabaseProvider);
  const std::size_t catalogue = runTaskToCompletion(db->select(db->items()).get()).size();

  const struct {
    const char* file;
    QString refusal;
  } cases[] = {
      {"big.csv", QStringLiteral("Could not read big.csv: The sheet is too large to import: more than 1048576 rows")},
      {"huge.csv", QStringLiteral("Could not read huge.csv: The sheet is too large to import: more than 400 MB")},
      {"huge.xlsx", QStringLiteral("Could not read huge.xlsx: The sheet is too large to import: more than 400 MB")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    QAbstractButton* import = nullptr;
    ASSERT_EVENTUALLY((import = visibleButton(items, QStringLiteral("Import"))) != nullptr);
    import->click();
    QWidget* sheet = nullptr;
    ASSERT_EVENTUALLY((sheet = shownWindowWithButton(QStringLiteral("Import Excel or CSV file\u2026"))) != nullptr);
    visibleButton(sheet, QStringLiteral("Import Excel or CSV file\u2026"))->click();
    QFileDialog* dialog = nullptr;
    ASSERT_EVENTUALLY((dialog = visibleDialog<QFileDialog>()) != nullptr);
    dialog->selectFile(folder.filePath(QString::fromLatin1(c.file)));
    static_cast<QDialog*>(dialog)->accept();  // as its Open button does

    ASSERT_EVENTUALLY(snackBarText() == c.refusal);
    EXPECT_EQ(runTaskToCompletion(db->select(db->items()).get()).size(), catalogue);
  }
}

}  // namespace
}  // namespace morvado::testing
