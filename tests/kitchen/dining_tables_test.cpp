/*
 * Runs the dining table list and the table selected for billing against a real preferences file in
 * a temporary folder. Each test writes the file first, starts a provider container on it, makes
 * changes through the notifiers, and then checks both the state in memory and the JSON on disk.
 * Loading and saving are tasks, so the tests run each one to its end before they look at the
 * result. The table list is stored as JSON text inside the preferences JSON and therefore has to
 * be parsed a second time.
 */
#include "core/providers/core_providers.h"
#include "core/utils/run_task.h"
#include "features/kitchen/data/dining_tables_notifier.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/settings/data/table_management_settings.h"
#include "settings/stored_preferences.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

namespace morvado::testing {
namespace {

// A register on a folder whose preferences file holds `stored` before it starts.
struct TablesFixture {
  // The file has to exist before the container is built, since providers may read it as soon as
  // they start. The clock override makes ids that are derived from the time predictable.
  explicit TablesFixture(const QByteArray& stored = "{}") {
    writePreferencesFile(folder, stored);
    std::vector<ProviderOverride> overrides = folder.overrides();
    overrides.push_back(clockProvider.overrideWithValue(clock));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
  }
  std::shared_ptr<DiningTablesNotifier> tables() { return container->notifier(diningTablesProvider); }
  // Waits for the load to end before reading, because an earlier read could show the list before
  // the stored one has arrived.
  const std::vector<DiningTable>& loaded() {
    runTaskToCompletion(tables()->loaded());
    return container->read(diningTablesProvider);
  }
  nlohmann::json stored() { return preferencesFileJson(folder); }

  TempAppFolder folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  // Declared last so that it is destroyed first, while the folder and the clock its providers use
  // still exist.
  std::unique_ptr<ProviderContainer> container;
};

// Joins id and name, as in "t1=Table 1", so that one comparison covers identity, name and order.
QStringList namesOf(const std::vector<DiningTable>& tables) {
  QStringList names;
  for (const DiningTable& table : tables) names << table.id + QStringLiteral("=") + table.name;
  return names;
}

const QStringList kDefaultTables{"t1=Table 1", "t2=Table 2", "t3=Table 3", "t4=Table 4", "t5=Table 5", "t6=Table 6"};

struct LoadCase {
  const char* name;
  const char* stored;  // the preferences file; dining_tables_v1 as the case gives it
  QStringList tables;
  bool defaultsWritten;  // the six default tables are in the file afterwards
  bool keptAside;        // the stored text moves aside at the first change
};

class TableListLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(TableListLoad, GivesTheStoredListOrTheDefaultsAndNeverWritesOverWhatItCannotRead) {
  const LoadCase& c = GetParam();
  TablesFixture fixture(c.stored);
  EXPECT_EQ(namesOf(fixture.loaded()), c.tables);
  // Taken after loading but before any change, to separate what loading itself writes from what
  // the first change writes.
  const nlohmann::json before = fixture.stored();
  // The key is checked first because indexing a constant JSON object with a missing key is
  // undefined behaviour. "Table 6" stands for the whole default list, since no stored case
  // contains it.
  EXPECT_EQ(before.contains(kDiningTablesKey) &&
                before[kDiningTablesKey].get<std::string>().find("Table 6") != std::string::npos,
            c.defaultsWritten);

  // Loading an unreadable list leaves it in place, and this first change triggers the move. The
  // text must then be found unchanged under the other key.
  runTaskToCompletion(fixture.tables()->setOccupied(QStringLiteral("t1"), true));
  const nlohmann::json after = fixture.stored();
  EXPECT_EQ(after.contains(kUnreadableDiningTablesKey), c.keptAside);
  if (c.keptAside) EXPECT_EQ(after[kUnreadableDiningTablesKey], nlohmann::json::parse(c.stored)[kDiningTablesKey]);
}

// An absent or empty value gets the defaults written to the file, while a stored "[]" shows them
// without writing. One bad entry makes the whole list unreadable: in "numberId" the valid first
// table is not kept. Seats given as the number 4.7 are accepted, but as the text "4" they are not.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableListLoad,
    ::testing::Values(
        LoadCase{"absent", "{}", kDefaultTables, true, false},
        LoadCase{"empty", R"({"dining_tables_v1": ""})", kDefaultTables, true, false},
        LoadCase{"emptyList", R"({"dining_tables_v1": "[]"})", kDefaultTables, false, false},
        LoadCase{"stored", R"({"dining_tables_v1": "[{\"id\":\"t9\",\"name\":\"Patio\",\"seats\":4.7}]"})",
                 QStringList{"t9=Patio"}, false, false},
        LoadCase{"notJson", R"({"dining_tables_v1": "{oops"})", kDefaultTables, false, true},
        LoadCase{"object", R"({"dining_tables_v1": "{\"id\":\"t1\"}"})", kDefaultTables, false, true},
        LoadCase{"numberId", R"({"dining_tables_v1": "[{\"id\":\"t1\",\"name\":\"A\"},{\"id\":2,\"name\":\"B\"}]"})",
                 kDefaultTables, false, true},
        LoadCase{"seatsText", R"({"dining_tables_v1": "[{\"id\":\"t1\",\"name\":\"A\",\"seats\":\"4\"}]"})",
                 kDefaultTables, false, true}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST(DiningTables, ATableIsWrittenWithOnlyTheKeysItHasAndReadBackWithItsDefaults) {
  const DiningTable plain{.id = QStringLiteral("t1"), .name = QStringLiteral("Table 1")};
  // Seats and mergedInto are left out when unset, while occupied is written even when false.
  // Comparing the dumped text also fixes the order of the keys.
  EXPECT_EQ(plain.toJson().dump(), R"({"id":"t1","name":"Table 1","occupied":false})");
  const DiningTable guest{.id = QStringLiteral("t2"), .name = QStringLiteral("B"), .occupied = true, .seats = 4,
                          .mergedInto = QStringLiteral("t1")};
  EXPECT_EQ(guest.toJson().dump(), R"({"id":"t2","name":"B","occupied":true,"seats":4,"mergedInto":"t1"})");
  // A null occupied reads as false, 4.7 seats are cut to 4, and the unknown key is ignored.
  const DiningTable read = DiningTable::fromJson(
      nlohmann::ordered_json::parse(R"({"id":"t3","name":"C","occupied":null,"seats":4.7,"extra":1})"));
  EXPECT_FALSE(read.occupied);
  EXPECT_EQ(read.seats, 4);
  EXPECT_FALSE(read.mergedInto);
}

TEST(DiningTables, ChangesKeepTheListOrderAndIgnoreBlankNames) {
  TablesFixture fixture;
  fixture.loaded();
  runTaskToCompletion(fixture.tables()->addTable(QStringLiteral("  Patio  "), 2));
  runTaskToCompletion(fixture.tables()->addTable(QStringLiteral("   "), 4));
  // The id is "t" plus the clock's milliseconds. This matches because the fake clock gives the
  // same time here as when the table was added.
  const QString patioId = QStringLiteral("t%1").arg(fixture.clock->nowMillis());
  // Six defaults plus Patio make seven; the name of blanks added nothing.
  ASSERT_EQ(fixture.container->read(diningTablesProvider).size(), 7u);
  EXPECT_EQ(fixture.container->read(diningTablesProvider).back(),
            (DiningTable{.id = patioId, .name = QStringLiteral("Patio"), .seats = 2}));

  runTaskToCompletion(fixture.tables()->updateTable(QStringLiteral("t2"), QStringLiteral(" Window "), std::nullopt));
  // After these three calls t3 and t4 point to t1, and t5 points to t6. The first relink moves t3
  // and t4 over to t6, and the second clears all three links. Removing t1 afterwards leaves no
  // table pointing to a missing one.
  runTaskToCompletion(fixture.tables()->setMergedInto(QStringLiteral("t3"), QStringLiteral("t1")));
  runTaskToCompletion(fixture.tables()->setMergedInto(QStringLiteral("t4"), QStringLiteral("t1")));
  runTaskToCompletion(fixture.tables()->setMergedInto(QStringLiteral("t5"), QStringLiteral("t6")));
  runTaskToCompletion(fixture.tables()->relinkMerged(QStringLiteral("t1"), QStringLiteral("t6")));
  runTaskToCompletion(fixture.tables()->relinkMerged(QStringLiteral("t6"), std::nullopt));
  runTaskToCompletion(fixture.tables()->removeTable(QStringLiteral("t1")));

  const std::vector<DiningTable>& stored = fixture.container->read(diningTablesProvider);
  EXPECT_EQ(namesOf(stored), (QStringList{"t2=Window", "t3=Table 3", "t4=Table 4", "t5=Table 5", "t6=Table 6",
                                          patioId + "=Patio"}));
  for (const DiningTable& table : stored) EXPECT_FALSE(table.mergedInto) << table.id.toStdString();
  const std::string written = fixture.stored()[kDiningTablesKey].get<std::string>();
  // Table t2 was updated with no seat count, so its entry has no seats key, and its new name is
  // stored without the surrounding blanks.
  EXPECT_EQ(nlohmann::ordered_json::parse(written)[0].dump(), R"({"id":"t2","name":"Window","occupied":false})");
}

TEST(SelectedBillingTable, PickingATableMovesTheOccupiedMarkOnlyWithAutomaticStatus) {
  for (const bool autoStatus : {true, false}) {
    SCOPED_TRACE(autoStatus);
    TablesFixture fixture(QStringLiteral(R"({"table_management_enabled": true, "table_auto_status": %1})")
                              .arg(autoStatus ? "true" : "false")
                              .toUtf8());
    fixture.loaded();
    // The settings arrive some time after the start, so selecting before table management is
    // visible could miss the marking under test.
    ASSERT_EVENTUALLY(fixture.container->read(tableManagementVisibleProvider));
    auto selected = fixture.container->notifier(selectedBillingTableIdProvider);
    runTaskToCompletion(selected->select(QStringLiteral("t1")));
    runTaskToCompletion(selected->select(QStringLiteral("t2")));
    const std::vector<DiningTable>& tables = fixture.container->read(diningTablesProvider);
    // With automatic status, picking t2 frees t1 and marks t2. Without it neither table is marked,
    // yet the selection is still stored and resolves to Table 2.
    EXPECT_FALSE(tables[0].occupied);
    EXPECT_EQ(tables[1].occupied, autoStatus);
    EXPECT_EQ(fixture.stored().value("billing_selected_table_id", ""), "t2");
    EXPECT_EQ(fixture.container->read(selectedBillingTableProvider)->name, QStringLiteral("Table 2"));
  }
}

TEST(SelectedBillingTable, AStoredTableComesBackOnlyWhileTableManagementIsOn) {
  for (const bool managed : {true, false}) {
    SCOPED_TRACE(managed);
    TablesFixture fixture(QStringLiteral(R"({"table_management_enabled": %1, "billing_selected_table_id": "t3"})")
                              .arg(managed ? "true" : "false")
                              .toUtf8());
    fixture.loaded();
    // This first read starts the provider, and its value is ignored because the preferences may
    // not be loaded yet. The load is then run to its end and queued events are delivered, so that
    // the restored id, if any, is in place before the check.
    fixture.container->read(selectedBillingTableIdProvider);
    runTaskToCompletion(fixture.container->read(preferencesProvider)->load());
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture.container->read(selectedBillingTableIdProvider).has_value(), managed);
  }
}

}  // namespace
}  // namespace morvado::testing
