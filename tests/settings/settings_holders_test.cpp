/*
 * Runs the settings providers against a preferences file in a temporary folder and checks how
 * their values load, are clamped, are stored and reach listeners. The usual path is to create the
 * holders by reading them, load the store, then compare the value shown with the JSON on disk.
 * Parameterised suites cover clamping in setters, loading of out-of-range or unreadable values,
 * and the spelling of the print mode. The rest cover a setter that races the load, a failing
 * write, the derived visibility providers and the USB attempt made on switching on. Each test
 * builds its own folder, so no stored value passes between tests.
 */
#include "features/settings/data/bill_archive_settings.h"
#include "features/settings/data/customer_module_settings.h"
#include "features/settings/data/kot_settings.h"
#include "features/settings/data/loyalty_settings.h"
#include "features/settings/data/order_type_settings.h"
#include "features/settings/data/payment_methods_notifier.h"
#include "features/settings/data/receipt_output_settings.h"
#include "features/settings/data/table_management_settings.h"
#include "features/hardware/data/usb_auto_connect_notifier.h"

#include "core/providers/core_providers.h"
#include "core/utils/run_task.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "settings/stored_preferences.h"
#include "support/temp_app_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace morvado {
namespace {

using testing::TempAppFolder;

// Runs the load to its end and then turns the event loop once, so that work already queued there
// is done before the test reads a value. Holders meant to take part in the load must be read
// before this call.
void loadStore(ProviderContainer& container) {
  runTaskToCompletion(container.read(preferencesProvider)->load());
  QCoreApplication::processEvents();
}

// Creates every holder, so that each one starts its load.
void readEveryHolder(ProviderContainer& container) {
  container.read(tableManagementEnabledProvider);
  container.read(tableManagementVisibleProvider);
  container.read(tableAutoStatusProvider);
  container.read(returnToTablesAfterBillProvider);
  container.read(customerModuleEnabledProvider);
  container.read(customerModuleVisibleProvider);
  container.read(kotEnabledProvider);
  container.read(kotPrintOnCheckoutProvider);
  container.read(kotPerTableRoundProvider);
  container.read(orderTypeEnabledProvider);
  container.read(loyaltyEnabledProvider);
  container.read(loyaltySpendPerPointProvider);
  container.read(loyaltyPointValueProvider);
  container.read(paymentMethodsProvider);
  container.read(billArchiveRetentionDaysProvider);
  container.read(paperWidthProvider);
  container.read(printModeProvider);
  container.read(usbAutoConnectProvider);
  container.read(autoCutProvider);
  container.read(endFeedLinesProvider);
}

// The holders are created while nothing is stored, so each has to fall back to its default.
// Showing a default does not store it, except for paper width and print mode, which are written
// back as 80 and "strict".
TEST(SettingsHolders, EmptyStoreShowsTheDefaultsAndStoresOnlyPaperWidthAndPrintMode) {
  TempAppFolder folder;
  ProviderContainer container(folder.overrides());
  readEveryHolder(container);
  loadStore(container);

  EXPECT_FALSE(container.read(tableManagementEnabledProvider));
  EXPECT_FALSE(container.read(tableManagementVisibleProvider));
  EXPECT_TRUE(container.read(tableAutoStatusProvider));
  EXPECT_TRUE(container.read(returnToTablesAfterBillProvider));
  EXPECT_TRUE(container.read(customerModuleEnabledProvider));
  EXPECT_TRUE(container.read(customerModuleVisibleProvider));
  EXPECT_FALSE(container.read(kotEnabledProvider));
  EXPECT_FALSE(container.read(kotPrintOnCheckoutProvider));
  EXPECT_FALSE(container.read(kotPerTableRoundProvider));
  EXPECT_FALSE(container.read(orderTypeEnabledProvider));
  EXPECT_FALSE(container.read(loyaltyEnabledProvider));
  EXPECT_EQ(container.read(loyaltySpendPerPointProvider), 100.0);
  EXPECT_EQ(container.read(loyaltyPointValueProvider), 1.0);
  // The provider holds a value that may not be there yet. With the empty list as fallback, a load
  // that has not finished fails the comparison.
  EXPECT_EQ(container.read(paymentMethodsProvider).valueOr({}), QStringList({"Cash", "Card", "UPI"}));
  EXPECT_EQ(container.read(billArchiveRetentionDaysProvider), 365);
  EXPECT_EQ(container.read(paperWidthProvider), 80);
  EXPECT_EQ(container.read(printModeProvider), PrintMode::strict);
  EXPECT_TRUE(container.read(usbAutoConnectProvider));
  EXPECT_TRUE(container.read(autoCutProvider));
  EXPECT_EQ(container.read(endFeedLinesProvider), 5);

  // No setter ran here, so there is no task to await for the two writes; the test polls until both
  // keys have arrived. The comparison of the whole object afterwards fails if one of them is a
  // different key or has a different value.
  ASSERT_EVENTUALLY(testing::preferencesFileJson(folder).size() == 2);
  EXPECT_EQ(testing::preferencesFileJson(folder),
            nlohmann::json::parse(R"({"paper_width_mm": 80, "print_mode": "strict"})"));
}

// Goes through a whole cycle: defaults, setters, file, new container. Each setter is given a value
// that differs from its default, so neither the file nor the restarted container can pass by
// showing defaults.
TEST(SettingsHolders, SettersStoreUnderTheirKeysAndTheNextStartLoadsThem) {
  TempAppFolder folder;
  {
    // The inner scope ends this container before the second one opens the same folder, so the
    // later values can come only from what was stored. There is no explicit load here; the setters
    // have to work without one.
    ProviderContainer container(folder.overrides());
    readEveryHolder(container);
    runTaskToCompletion(container.notifier(tableManagementEnabledProvider)->setEnabled(true));
    runTaskToCompletion(container.notifier(tableAutoStatusProvider)->setEnabled(false));
    runTaskToCompletion(container.notifier(returnToTablesAfterBillProvider)->set(false));
    runTaskToCompletion(container.notifier(customerModuleEnabledProvider)->setEnabled(false));
    runTaskToCompletion(container.notifier(kotEnabledProvider)->setEnabled(true));
    runTaskToCompletion(container.notifier(kotPrintOnCheckoutProvider)->setEnabled(true));
    runTaskToCompletion(container.notifier(kotPerTableRoundProvider)->set(true));
    runTaskToCompletion(container.notifier(orderTypeEnabledProvider)->set(true));
    runTaskToCompletion(container.notifier(loyaltyEnabledProvider)->set(true));
    runTaskToCompletion(container.notifier(loyaltySpendPerPointProvider)->set(50.0));
    runTaskToCompletion(container.notifier(loyaltyPointValueProvider)->set(0.5));
    // Appends to the default list, so "GPay" ends up fourth, after Cash, Card and UPI. The setter
    // must therefore know the current list and not store the new name alone.
    runTaskToCompletion(container.notifier(paymentMethodsProvider)->addMethod("GPay"));
    // 400 lies inside the accepted 30 to 3650 days and is stored unchanged. A value outside would
    // be clamped and would no longer match the JSON below.
    runTaskToCompletion(container.notifier(billArchiveRetentionDaysProvider)->setDays(400));
    runTaskToCompletion(container.notifier(paperWidthProvider)->setWidth(104));
    runTaskToCompletion(container.notifier(printModeProvider)->setMode(PrintMode::raw));
    runTaskToCompletion(container.notifier(usbAutoConnectProvider)->setEnabled(false));
    runTaskToCompletion(container.notifier(autoCutProvider)->setEnabled(false));
    runTaskToCompletion(container.notifier(endFeedLinesProvider)->set(3));
    EXPECT_EQ(container.read(printModeProvider), PrintMode::raw);
    EXPECT_EQ(container.read(paperWidthProvider), 104);
  }
  // Compares the whole file, so a misspelt, missing or extra key fails the test. The two
  // visibility providers have no key of their own, because they are derived from the enabled
  // flags. No polling is needed, since each setter ran to completion and its write is part of
  // that.
  EXPECT_EQ(testing::preferencesFileJson(folder), nlohmann::json::parse(R"({
    "table_management_enabled": true, "table_auto_status": false, "return_to_tables_after_bill": false,
    "customer_module_enabled": false, "kot_enabled": true, "kot_print_on_checkout": true,
    "kot_per_table_round": true, "order_type_enabled": true, "loyalty_points_enabled": true,
    "loyalty_spend_per_point": 50.0, "loyalty_point_value": 0.5, "payment_methods": ["Cash", "Card", "UPI", "GPay"],
    "bill_archive_retention_days": 400, "paper_width_mm": 104, "print_mode": "raw",
    "usb_auto_connect_enabled": false, "receipt_auto_cut": false, "receipt_end_feed_lines": 3})"));

  // Stands for the next start of the app: a new container on the same folder, with its holders
  // created before the load, as in the test above.
  ProviderContainer restarted(folder.overrides());
  readEveryHolder(restarted);
  loadStore(restarted);
  // Reads the derived visibility instead of the enabled flag, so this also proves that visibility
  // follows a value that came from the file and not from a setter.
  EXPECT_TRUE(restarted.read(tableManagementVisibleProvider));
  EXPECT_FALSE(restarted.read(tableAutoStatusProvider));
  EXPECT_FALSE(restarted.read(returnToTablesAfterBillProvider));
  EXPECT_FALSE(restarted.read(customerModuleVisibleProvider));
  EXPECT_TRUE(restarted.read(kotEnabledProvider));
  EXPECT_TRUE(restarted.read(kotPrintOnCheckoutProvider));
  EXPECT_TRUE(restarted.read(kotPerTableRoundProvider));
  EXPECT_TRUE(restarted.read(orderTypeEnabledProvider));
  EXPECT_TRUE(restarted.read(loyaltyEnabledProvider));
  EXPECT_EQ(restarted.read(loyaltySpendPerPointProvider), 50.0);
  EXPECT_EQ(restarted.read(loyaltyPointValueProvider), 0.5);
  EXPECT_EQ(restarted.read(paymentMethodsProvider).valueOr({}), QStringList({"Cash", "Card", "UPI", "GPay"}));
  EXPECT_EQ(restarted.read(billArchiveRetentionDaysProvider), 400);
  EXPECT_EQ(restarted.read(paperWidthProvider), 104);
  EXPECT_EQ(restarted.read(printModeProvider), PrintMode::raw);
  EXPECT_FALSE(restarted.read(usbAutoConnectProvider));
  EXPECT_FALSE(restarted.read(autoCutProvider));
  EXPECT_EQ(restarted.read(endFeedLinesProvider), 3);
}

// The key does two jobs in the clamp cases: it selects the setter to call and finds the stored
// value in the JSON.
const std::string kArchiveDays = "bill_archive_retention_days";
const std::string kFeedLines = "receipt_end_feed_lines";

// Named functions, so that a load case can carry one as its `shown` reader.
int archiveDays(ProviderContainer& container) { return container.read(billArchiveRetentionDaysProvider); }
int feedLines(ProviderContainer& container) { return container.read(endFeedLinesProvider); }

// One setter call: `given` goes in, and `expected` must come out both in the provider and in the
// file.
struct ClampCase {
  const char* name;
  std::string key;
  int given;
  int expected;
};

class SettingsClamps : public ::testing::TestWithParam<ClampCase> {};

// The same expected number is checked in the provider and in the file, so clamping has to happen
// before both. Given 5000 days, the provider must show 3650 and the file must hold 3650, not 5000.
TEST_P(SettingsClamps, ApplyBeforeTheValueIsStoredAndShown) {
  TempAppFolder folder;
  ProviderContainer container(folder.overrides());
  const ClampCase& c = GetParam();
  // Any key other than the archive one goes to the feed line setter, so a case for a third setting
  // needs its own branch here.
  if (c.key == kArchiveDays) {
    runTaskToCompletion(container.notifier(billArchiveRetentionDaysProvider)->setDays(c.given));
    EXPECT_EQ(archiveDays(container), c.expected);
  } else {
    runTaskToCompletion(container.notifier(endFeedLinesProvider)->set(c.given));
    EXPECT_EQ(feedLines(container), c.expected);
  }
  // `at` throws when the key is absent, so a setter that stored nothing fails the test instead of
  // comparing against a default.
  EXPECT_EQ(testing::preferencesFileJson(folder).at(c.key), c.expected);
}

// The cases fix the ranges as 30 to 3650 days and 0 to 15 feed lines. They take values outside
// both ends, such as 10 becoming 30 and 20 becoming 15, and values on a limit, which must stay as
// they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsClamps,
    ::testing::Values(ClampCase{"daysBelow", kArchiveDays, 10, 30}, ClampCase{"daysAbove", kArchiveDays, 5000, 3650},
                      ClampCase{"daysWithin", kArchiveDays, 400, 400}, ClampCase{"daysAtBottom", kArchiveDays, 30, 30},
                      ClampCase{"feedBelow", kFeedLines, -1, 0}, ClampCase{"feedAbove", kFeedLines, 20, 15},
                      ClampCase{"feedAtTop", kFeedLines, 15, 15}),
    [](const auto& info) { return std::string(info.param.name); });

// `shown` returns an int for every setting so that one table can hold them all; a flag is cast,
// with 0 for false.
struct LoadCase {
  const char* name;
  QByteArray stored;
  std::function<int(ProviderContainer&)> shown;
  int expected;
};

class SettingsLoading : public ::testing::TestWithParam<LoadCase> {};

// A stored value loads as it is, out of the setter's range too; an unreadable one shows the default.
TEST_P(SettingsLoading, TakesTheStoredValueUncheckedOrTheDefault) {
  TempAppFolder folder;
  // The file must be in place before the container is built and loaded, or the test would see an
  // empty store.
  testing::writePreferencesFile(folder, GetParam().stored);
  ProviderContainer container(folder.overrides());
  // The result is dropped on purpose. This read only creates the holder before the load, so the
  // load has to replace a value that was already showing.
  GetParam().shown(container);
  loadStore(container);
  EXPECT_EQ(GetParam().shown(container), GetParam().expected);
}

// Clamping belongs to the setters alone: a stored 10 shows as 10 although setDays(10) gives 30. A
// value of the wrong kind is not converted: the text "90" gives 365, 2.5 is not cut to 2 but gives
// 5, and 99999999999, too large for a 32-bit int, gives 365 and not a wrapped number.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsLoading,
    ::testing::Values(LoadCase{"daysBelowTheClamp", R"({"bill_archive_retention_days": 10})", archiveDays, 10},
                      LoadCase{"feedAboveTheClamp", R"({"receipt_end_feed_lines": 30})", feedLines, 30},
                      LoadCase{"oddPaperWidth", R"({"paper_width_mm": 58})",
                               [](ProviderContainer& c) { return c.read(paperWidthProvider); }, 58},
                      LoadCase{"daysAsText", R"({"bill_archive_retention_days": "90"})", archiveDays, 365},
                      LoadCase{"feedAsFraction", R"({"receipt_end_feed_lines": 2.5})", feedLines, 5},
                      LoadCase{"daysBeyondInt", R"({"bill_archive_retention_days": 99999999999})", archiveDays, 365},
                      LoadCase{"flagAsText", R"({"kot_enabled": "yes"})",
                               [](ProviderContainer& c) { return int(c.read(kotEnabledProvider)); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// `expected` and `storedAfterLoad` are separate because the mode shown and the text kept in the
// file can differ.
struct PrintModeCase {
  const char* name;
  QByteArray stored;
  PrintMode expected;
  QString storedAfterLoad;
};

class PrintModeLoading : public ::testing::TestWithParam<PrintModeCase> {};

// Checks the mode shown, then the text in the loaded preferences, then the text in the file
// itself. The last check polls, because the write for a missing key is not awaited by the load.
TEST_P(PrintModeLoading, OnlyTheExactNameRawSelectsRawAndAMissingKeyIsStoredAsStrict) {
  TempAppFolder folder;
  testing::writePreferencesFile(folder, GetParam().stored);
  ProviderContainer container(folder.overrides());
  container.read(printModeProvider);
  loadStore(container);
  EXPECT_EQ(container.read(printModeProvider), GetParam().expected);
  EXPECT_EQ(container.read(preferencesProvider)->getString("print_mode"), GetParam().storedAfterLoad);
  ASSERT_EVENTUALLY_EQ(testing::reopenedPreferences(folder)->getString("print_mode"), GetParam().storedAfterLoad);
}

// Only a missing key is filled in. "RAW" and " raw" show strict, yet their text stays as it was,
// so loading does not overwrite a value it fails to recognise. Matching neither trims nor ignores
// case.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintModeLoading,
    ::testing::Values(PrintModeCase{"missing", R"({})", PrintMode::strict, "strict"},
                      PrintModeCase{"raw", R"({"print_mode": "raw"})", PrintMode::raw, "raw"},
                      PrintModeCase{"strict", R"({"print_mode": "strict"})", PrintMode::strict, "strict"},
                      PrintModeCase{"otherCase", R"({"print_mode": "RAW"})", PrintMode::strict, "RAW"},
                      PrintModeCase{"spaced", R"({"print_mode": " raw"})", PrintMode::strict, " raw"}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads only the paper width, so the stored 80 cannot depend on another holder having been
// created.
TEST(SettingsHolders, AMissingPaperWidthIsStoredAs80) {
  TempAppFolder folder;
  ProviderContainer container(folder.overrides());
  container.read(paperWidthProvider);
  loadStore(container);
  EXPECT_EQ(container.read(paperWidthProvider), 80);
  ASSERT_EVENTUALLY_EQ(testing::reopenedPreferences(folder)->getInt("paper_width_mm"), 80);
}

// The file is held back while both setters are called, then released with older values. Kitchen
// flag and feed lines go in as true and 2, the file says false and 8, and true and 2 must remain.
TEST(SettingsHolders, ASetterCalledDuringTheLoadIsNotUndoneByIt) {
  TempAppFolder folder;
  testing::HeldPreferencesFile held(folder);
  ProviderContainer container(folder.overrides());
  spawn(container.notifier(kotEnabledProvider)->setEnabled(true));
  // Kept as a task instead of being run to completion here, because it may have to wait for the
  // file that is only released on the next line.
  Task<void> setting = container.notifier(endFeedLinesProvider)->set(2);
  held.release(R"({"kot_enabled": false, "receipt_end_feed_lines": 8})");
  runTaskToCompletion(std::move(setting));
  // Only the feed line task was awaited. This turn of the event loop lets the spawned setter and
  // anything the load queued finish before the checks.
  QCoreApplication::processEvents();
  EXPECT_TRUE(container.read(kotEnabledProvider));
  EXPECT_EQ(container.read(endFeedLinesProvider), 2);
  EXPECT_EQ(testing::reopenedPreferences(folder)->getInt("receipt_end_feed_lines"), 2);
}

// A failed write must neither escape from the setter nor put the old value back. Clamping still
// applies without storage: 10 days shows as 30.
TEST(SettingsHolders, AFailedWriteStillShowsTheNewValueForThisRun) {
  TempAppFolder folder;
  ProviderContainer container({preferencesProvider.overrideWithValue(testing::unwritablePreferences(folder))});
  runTaskToCompletion(container.notifier(kotEnabledProvider)->setEnabled(true));
  runTaskToCompletion(container.notifier(billArchiveRetentionDaysProvider)->setDays(10));
  runTaskToCompletion(container.notifier(printModeProvider)->setMode(PrintMode::raw));
  EXPECT_TRUE(container.read(kotEnabledProvider));
  EXPECT_EQ(container.read(billArchiveRetentionDaysProvider), 30);
  EXPECT_EQ(container.read(printModeProvider), PrintMode::raw);
}

// The store is loaded before anyone listens, so the lists record only what the setters cause.
// Exactly one entry each means that subscribing does not report the current value and that one
// change is reported once.
TEST(SettingsHolders, VisibilityFollowsTheSettingForEveryReaderAtOnce) {
  TempAppFolder folder;
  ProviderContainer container(folder.overrides());
  loadStore(container);
  std::vector<bool> tablesHeard;
  std::vector<bool> customersHeard;
  Subscription tables =
      container.listen(tableManagementVisibleProvider, [&](bool visible) { tablesHeard.push_back(visible); });
  Subscription customers =
      container.listen(customerModuleVisibleProvider, [&](bool visible) { customersHeard.push_back(visible); });
  runTaskToCompletion(container.notifier(tableManagementEnabledProvider)->setEnabled(true));
  runTaskToCompletion(container.notifier(customerModuleEnabledProvider)->setEnabled(false));
  EXPECT_EQ(tablesHeard, std::vector<bool>{true});
  EXPECT_EQ(customersHeard, std::vector<bool>{false});
  runTaskToCompletion(container.notifier(tableManagementEnabledProvider)->setEnabled(false));
  EXPECT_FALSE(container.read(tableManagementVisibleProvider));
}

// Stands in for the real printer status: it counts the attempts and, when told to, fails them, so
// no hardware is needed.
class RecordingPrinterStatus : public PrinterStatusNotifier {
 public:
  explicit RecordingPrinterStatus(bool failing) : failing_(failing) {}
  Task<void> tryAutoConnectUsb(std::optional<QString>, std::optional<QString>) override {
    // Counted before the throw, so a failed attempt counts too and the test can expect 1 in both
    // rounds.
    ++attempts;
    if (failing_) throw std::runtime_error("No USB printer connected");
    // Makes the function a coroutine, so the exception above travels through the task and not
    // straight out of the call.
    co_return;
  }
  int attempts = 0;

 private:
  bool failing_;
};

// Runs the same steps with a succeeding and a failing attempt, since the outcome must not change
// the setting that is shown and stored.
TEST(UsbAutoConnect, SwitchingOnTriesTheSavedPrinterAndSwitchingOffDoesNot) {
  for (bool failing : {false, true}) {
    SCOPED_TRACE(failing ? "the attempt fails" : "the attempt succeeds");
    TempAppFolder folder;
    auto printerStatus = std::make_shared<RecordingPrinterStatus>(failing);
    auto overrides = folder.overrides();
    // The lambda shares ownership of the recorder, so the container uses the same object whose
    // counter the test reads.
    overrides.push_back(printerStatusProvider.overrideWith([printerStatus](Ref&) { return printerStatus; }));
    ProviderContainer container(overrides);
    auto usb = container.notifier(usbAutoConnectProvider);

    // The setting is on by default, so it is switched off first; the later switch-on is then a
    // real change.
    runTaskToCompletion(usb->setEnabled(false));
    EXPECT_EQ(printerStatus->attempts, 0);
    EXPECT_FALSE(container.read(usbAutoConnectProvider));

    // The printer's exception must stop inside the setter. The flag still turns on and is stored,
    // so the choice survives a printer that is not connected.
    EXPECT_NO_THROW(runTaskToCompletion(usb->setEnabled(true)));
    EXPECT_EQ(printerStatus->attempts, 1);
    EXPECT_TRUE(container.read(usbAutoConnectProvider));
    EXPECT_EQ(testing::reopenedPreferences(folder)->getBool("usb_auto_connect_enabled"), true);
  }
}

}  // namespace
}  // namespace morvado
