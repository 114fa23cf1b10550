// The real register in its window on a virtual display: the cashier clicks
// "New Bill", taps Table 2 on the floor and scans dishes (a barcode scanner
// types their codes), and the register is killed with SIGKILL before any KOT,
// save or switch. Its order is stored as the cart changes, so the register
// opens again on the table with every line, and a scan after the start adds
// to them.
#include "host_run.h"

#include "core/database/app_database.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/held_bills_table.h"
#include "core/database/generated/items_table.h"
#include "core/database/generated/kot_tickets_table.h"
#include "core/utils/app_paths.h"
#include "core/utils/run_task.h"
#include "features/billing/data/cart_lines.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/billing/data/held_cart_codec.h"
#include "features/kitchen/presentation/table_card.h"
#include "frame/register_fixture.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::HostRun;
using testing::VirtualDisplay;

// Where the program keeps its files for a home folder of the test's own.
AppPaths registerPathsUnder(const QString& home) {
  const QDir dir(home);
  return {dir.filePath(".local/share/Morvado"), dir.filePath("Documents"), dir.filePath("tmp"),
          dir.filePath("Downloads")};
}

constexpr char kRestaurant[] = R"({"business_type_v1": "restaurant", "onboarding_welcome_tour_completed": true,
                                    "table_management_enabled": true, "billing_mode": "scanner"})";

// A restaurant's register in the scan mode, and three dishes with codes.
void prepareRegister(const AppPaths& paths) {
  ASSERT_TRUE(QDir().mkpath(paths.dataDir));
  QFile preferences(QDir(paths.dataDir).filePath("preferences.json"));
  ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
  preferences.write(kRestaurant);
  preferences.close();
  AppDatabase db(openConnection(paths));
  const std::int64_t meals = runTaskToCompletion(db.insert(db.categories(), CategoriesCompanion::insert("Meals")));
  int code = 1001;
  for (const char* dish : {"Masala Dosa", "Filter Coffee", "Medu Vada"}) {
    runTaskToCompletion(db.insert(
        db.items(), ItemsCompanion::insert(dish, meals, 60, {.code = QString::number(code++), .stockQty = 50})));
  }
  runTaskToCompletion(db.close());
}

template <class W>
W* shownIn(QWidget* root, const std::function<bool(W*)>& wanted) {
  for (W* widget : root->findChildren<W*>()) {
    if (widget->isVisible() && wanted(widget)) return widget;
  }
  return nullptr;
}

// Where the cashier clicks in a window of `size`: "New Bill" on the dashboard,
// then Table 2 on the floor it leads to, and, when Table 2 runs an order, "Open
// / add order" on the sheet that opens (a point of the sheet's own window). The
// same app, laid out offscreen at that size, says where they are.
struct Clicks {
  QPoint newBill;
  QPoint tableTwo;
  QPoint openOrder;
};

Clicks whereTheCashierClicks(QSize size, bool tableTwoRuns) {
  testing::RegisterFixture twin;
  twin.storePreferences(kRestaurant);
  const std::unique_ptr<AppRoot> root = twin.start(size);
  Clicks clicks;
  QAbstractButton* newBill = nullptr;
  testing::waitUntil([&] {
    return (newBill = shownIn<QAbstractButton>(root.get(), [](QAbstractButton* button) {
              return button->text() == QStringLiteral("New Bill");
            })) != nullptr;
  });
  if (newBill == nullptr) return clicks;
  if (tableTwoRuns) {
    runTaskToCompletion(root->container().read(heldBillsRepositoryProvider)
                            ->saveTableSession(QStringLiteral("t2"), QStringLiteral("Table 2"),
                                               {{.item = customCartItem(-1, QStringLiteral("Masala Dosa"), 60),
                                                 .quantity = 2}},
                                               Money(), std::nullopt, std::nullopt));
  }
  clicks.newBill = newBill->mapTo(root.get(), newBill->rect().center());
  QTest::mouseClick(newBill, Qt::LeftButton, {}, newBill->rect().center());
  TableCard* card = nullptr;
  testing::waitUntil([&] {
    return (card = shownIn<TableCard>(root.get(), [tableTwoRuns](TableCard* shown) {
              return shown->overview().table.id == QStringLiteral("t2") &&
                     shown->overview().hasOrder() == tableTwoRuns;
            })) != nullptr;
  });
  if (card == nullptr) return clicks;
  clicks.tableTwo = card->mapTo(root.get(), card->rect().center());
  if (!tableTwoRuns) return clicks;
  QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
  QAbstractButton* open = nullptr;
  testing::waitUntil([&] {
    return (open = shownIn<QAbstractButton>(root.get(), [](QAbstractButton* button) {
              return button->text() == QStringLiteral("Open / add order");
            })) != nullptr;
  });
  if (open != nullptr) clicks.openOrder = open->mapTo(open->window(), open->rect().center());
  return clicks;
}

// Table 2's order as stored ("Masala Dosa 2"), read beside the running register.
QStringList tableTwoLines(const AppPaths& paths) {
  LazyConnection reading = LazyConnection::forFile(QDir(paths.documentsDir).filePath(QString::fromLatin1(kDatabaseFileName)));
  reading.readOnly = true;
  AppDatabase db(std::move(reading));
  const auto& heldBills = db.heldBills();
  const std::optional<HeldBill> session = runTaskToCompletion(
      db.select(heldBills).where(heldBills.tableId.equals(QStringLiteral("t2"))).getSingleOrNull());
  QStringList lines;
  if (session) {
    for (const CartItem& line : HeldCartCodec::decode(session->itemsJson)) {
      lines << line.item.name + QStringLiteral(" ") + QString::number(line.quantity);
    }
  }
  runTaskToCompletion(db.close());
  return lines;
}

TEST(TableOrderKill, ATableRungUpAndKilledBeforeAnyKotReopensWithEveryLine) {
  QTemporaryDir home;
  const AppPaths paths = registerPathsUnder(home.path());
  prepareRegister(paths);
  VirtualDisplay display({1366, 768});
  const auto startRegister = [&](HostRun& run) {
    run.environment().insert("HOME", home.path());
    run.environment().remove("XDG_DATA_HOME");
    run.environment().remove("XDG_CONFIG_HOME");
    run.environment().insert("QT_SCREEN_SCALE_FACTORS", "1");
    run.start();
    const std::optional<QString> window = run.waitForWindow();
    EXPECT_TRUE(window && run.waitUntilIdle()) << run.output().toStdString();
    return window.value_or(QString());
  };
  const QStringList rungUp{"Masala Dosa 2", "Filter Coffee 1"};

  {
    HostRun run(display, HostRun::realProgram());
    const QString window = startRegister(run);
    ASSERT_FALSE(window.isEmpty());
    const Clicks clicks = whereTheCashierClicks(display.outerGeometry(window).size(), false);
    ASSERT_FALSE(clicks.newBill.isNull() || clicks.tableTwo.isNull());
    display.clickAt(window, clicks.newBill);
    ASSERT_TRUE(run.waitUntilIdle()) << run.output().toStdString();
    display.clickAt(window, clicks.tableTwo);
    ASSERT_TRUE(run.waitUntilIdle()) << run.output().toStdString();
    // Two dosas and a coffee, scanned.
    for (const char* code : {"1001", "1002", "1001"}) display.typeInto(window, code, {"Return"});
    ASSERT_TRUE(testing::waitUntil([&] { return tableTwoLines(paths) == rungUp; }, 60000))
        << tableTwoLines(paths).join(", ").toStdString() << run.output().toStdString();
    run.kill();
  }
  EXPECT_EQ(tableTwoLines(paths), rungUp);

  HostRun again(display, HostRun::realProgram());
  const QString window = startRegister(again);
  ASSERT_FALSE(window.isEmpty());
  EXPECT_EQ(tableTwoLines(paths), rungUp) << "the start keeps the order";
  // Back to Table 2's order on the register: a scan adds to its lines.
  const Clicks clicks = whereTheCashierClicks(display.outerGeometry(window).size(), true);
  ASSERT_FALSE(clicks.newBill.isNull() || clicks.tableTwo.isNull() || clicks.openOrder.isNull());
  display.clickAt(window, clicks.newBill);
  ASSERT_TRUE(again.waitUntilIdle()) << again.output().toStdString();
  display.clickAt(window, clicks.tableTwo);
  ASSERT_TRUE(again.waitUntilIdle()) << again.output().toStdString();
  const std::optional<QString> sheet = display.focusedWindow();
  ASSERT_TRUE(sheet && *sheet != window) << "the table's sheet did not open";
  display.clickAt(*sheet, clicks.openOrder);
  ASSERT_TRUE(again.waitUntilIdle()) << again.output().toStdString();
  display.typeInto(window, "1003", {"Return"});
  ASSERT_TRUE(testing::waitUntil(
      [&] { return tableTwoLines(paths) == QStringList{"Masala Dosa 2", "Filter Coffee 1", "Medu Vada 1"}; }, 60000))
      << tableTwoLines(paths).join(", ").toStdString() << again.output().toStdString();
  again.kill();

  AppDatabase db(LazyConnection::forFile(QDir(paths.documentsDir).filePath(QString::fromLatin1(kDatabaseFileName))));
  EXPECT_TRUE(runTaskToCompletion(db.select(db.kotTickets()).get()).empty()) << "no KOT was sent";
  runTaskToCompletion(db.close());
}

}  // namespace
}  // namespace morvado
