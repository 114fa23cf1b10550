/*
 * Calls the native plugins through their platform channels on a running engine, the way the app
 * does. A table holds one call for each plugin with a check of its answer, and a parameterised
 * test starts a new engine for each row. Either the answer or the PlatformException reaches the
 * check. Separate tests cover a channel nobody serves, an unknown method, the timing of answers
 * and a messenger that has no engine.
 */
#include "core/services/platform_channel.h"
#include "core/utils/run_task.h"
#include "plugin_registrant.h"
#include "running_engine.h"
#include "support/wait_until.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace morvado {
namespace {

using testing::RunningEngine;
using vitrail::EncodableList;
using vitrail::EncodableMap;
using vitrail::EncodableValue;

// The whole list is compared in order, so adding, removing or moving a plugin means changing this
// list too, as well as the table in everyChannel().
TEST(PluginRegistration, RegistersTheFifteenPluginsInTheirOrder) {
  const std::vector<std::string> expected{
      "CloudDocumentsPlugin", "FileSelectorPlugin", "CloudAuthPlugin",   "CloudCorePlugin",
      "CloudStoragePlugin",   "SecureStoragePlugin", "TimeZonePlugin",   "PermissionsPlugin",
      "PdfPrintingPlugin",    "ScreenInfoPlugin",   "SharePlugin",       "SqliteLibraryPlugin",
      "UrlLauncherPlugin",    "WindowManagerPlugin", "PrinterQueuesPlugin"};
  std::vector<std::string> names;
  for (const NativePlugin& plugin : NativePlugins()) names.emplace_back(plugin.name);
  EXPECT_EQ(names, expected);
}

// One call per plugin channel and what its answer must show.
struct ChannelCase {
  const char* name;
  const char* channel;
  const char* method;
  // Held as a function so that the arguments are built when the test makes the call, not when the
  // table is put together.
  std::function<EncodableValue()> arguments;
  // Gets a real answer with a null error, or a null answer with the error that was thrown. A check
  // has to look at error first to know which of the two it has.
  std::function<void(const EncodableValue& answer, const PlatformException* error)> check;
};

void expectError(const PlatformException* error, const char* code) {
  // A fatal assertion returns from this helper alone, which protects the two lines below from a
  // null error; the calling check carries on.
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), code) << error->what();
  EXPECT_NE(std::string(error->what()), "");
}

// The text after << is evaluated only when the assertion fails, so error->what() is not reached
// with a null pointer. After a failure the caller goes on with a null answer, which is why checks
// that dereference a value assert on the pointer first.
void expectAnswer(const PlatformException* error) { ASSERT_EQ(error, nullptr) << error->what(); }

EncodableValue none() { return {}; }

// Calls that would need a person, a printer or an account are probed through an expected refusal
// instead. An empty map sent to printRaw, for instance, must come back as invalid-arguments, which
// still proves that the plugin is registered and reads its input.
std::vector<ChannelCase> everyChannel() {
  return {
      {"CloudDocuments", "morvado/cloud_documents", "getDocument", none,
       [](const EncodableValue&, const PlatformException* e) { expectError(e, "not-used"); }},
      // Its dialogs wait for a person; the plugin tests drive them.
      {"FileSelector", "morvado/file_selector", "noSuchDialog", none,
       [](const EncodableValue&, const PlatformException* e) { expectError(e, "not-implemented"); }},
      {"CloudAuth", "morvado/cloud_auth", "currentUser", none,
       [](const EncodableValue& answer, const PlatformException* e) {
         expectAnswer(e);
         EXPECT_TRUE(answer.isNull());
       }},
      {"CloudCore", "morvado/cloud_core", "initializeCore", [] { return EncodableValue(EncodableMap()); },
       [](const EncodableValue&, const PlatformException* e) { expectError(e, "invalid-options"); }},
      {"CloudStorage", "morvado/cloud_storage", "putData", none,
       [](const EncodableValue&, const PlatformException* e) { expectError(e, "not-used"); }},
      {"SecureStorage", "morvado/secure_storage", "readAll", none,
       [](const EncodableValue& answer, const PlatformException* e) {
         expectAnswer(e);
         // as<T>() gives a null pointer when the value is of another kind, so this tests the kind
         // of the answer and leaves its contents open.
         EXPECT_NE(answer.as<EncodableMap>(), nullptr);
       }},
      {"TimeZone", "morvado/time_zone", "localTimeZone", none,
       [](const EncodableValue& answer, const PlatformException* e) {
         expectAnswer(e);
         ASSERT_NE(answer.as<std::string>(), nullptr);
         // Compared with Qt's own zone id instead of a fixed name, so the test passes whatever
         // zone the machine is set to.
         EXPECT_EQ(*answer.as<std::string>(), QTimeZone::systemTimeZoneId().toStdString());
       }},
      {"Permissions", "morvado/permissions", "checkPermissionStatus", [] { return EncodableValue("camera"); },
       [](const EncodableValue& answer, const PlatformException* e) {
         expectAnswer(e);
         EXPECT_TRUE(answer == EncodableValue("granted"));
       }},
      {"PdfPrinting", "morvado/pdf_printing", "printingInfo", none,
       [](const EncodableValue& answer, const PlatformException* e) {
         expectAnswer(e);
         const EncodableValue* raster = vitrail::findValue(answer, "canRaster");
         ASSERT_NE(raster, nullptr);
         EXPECT_TRUE(*raster == EncodableValue(true));
       }},
      {"ScreenInfo", "morvado/screen_info", "screens", none,
       [](const EncodableValue& answer, const PlatformException* e) {
         expectAnswer(e);
         ASSERT_NE(answer.as<EncodableList>(), nullptr);
         EXPECT_FALSE(answer.as<EncodableList>()->empty());
       }},
      {"Share", "morvado/share", "shareFiles", [] { return EncodableValue(EncodableMap()); },
       [](const EncodableValue&, const PlatformException* e) { expectError(e, "invalid-arguments"); }},
      {"SqliteLibrary", "morvado/sqlite_library", "libraryNames", none,
       [](const EncodableValue& answer, const PlatformException* e) {
         expectAnswer(e);
         EXPECT_TRUE(answer == EncodableValue(EncodableList{"libsqlite3.so.0", "libsqlite3.so"}));
       }},
      {"UrlLauncher", "morvado/url_launcher", "canLaunch",
       [] {
         EncodableMap arguments;
         arguments.emplace("url", "https://example.com/support");
         return EncodableValue(arguments);
       },
       [](const EncodableValue& answer, const PlatformException* e) {
         expectAnswer(e);
         EXPECT_TRUE(answer == EncodableValue(true));
       }},
      {"WindowManager", "morvado/window_manager", "ensureInitialized", none,
       [](const EncodableValue& answer, const PlatformException* e) {
         expectAnswer(e);
         EXPECT_NE(answer.as<bool>(), nullptr);
       }},
      {"PrinterQueues", "morvado/printer_queues", "printRaw", [] { return EncodableValue(EncodableMap()); },
       [](const EncodableValue&, const PlatformException* e) { expectError(e, "invalid-arguments"); }},
  };
}

class EveryChannel : public ::testing::TestWithParam<ChannelCase> {
 protected:
  // Runs before the test body creates its engine, so a plugin that looks up XDG_DATA_HOME finds
  // the temporary folder and not the user's own data. The variable is cleared after the body, when
  // the engine is already gone.
  void SetUp() override {
    ASSERT_TRUE(dataHome_.isValid());
    qputenv("XDG_DATA_HOME", dataHome_.path().toUtf8());
  }
  void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

  QTemporaryDir dataHome_;
};

TEST_P(EveryChannel, AnswersTheApp) {
  const ChannelCase& probe = GetParam();
  // Declared before the channel so that it is destroyed after it.
  RunningEngine engine;
  PlatformChannel channel(engine.messenger(), probe.channel);
  EncodableValue answer;
  try {
    answer = runTaskToCompletion(channel.invokeMethod(probe.method, probe.arguments()));
  } catch (const PlatformException& error) {
    probe.check({}, &error);
    // Without this return the check would run a second time with no error and fail the rows that
    // expect one.
    return;
  }
  probe.check(answer, nullptr);
}

// GoogleTest builds test names from this, so each name in the table must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(FifteenPlugins, EveryChannel, ::testing::ValuesIn(everyChannel()),
                         [](const ::testing::TestParamInfo<ChannelCase>& info) { return info.param.name; });

TEST(Channels, ReportAMissingPluginAndAnUnknownMethodAsErrors) {
  RunningEngine engine;
  PlatformChannel nobody(engine.messenger(), "morvado/nobody");
  try {
    runTaskToCompletion(nobody.invokeMethod("anything"));
    // FAIL() returns from the test, so an unexpected answer can't slip past the catch block below.
    FAIL() << "a channel without a plugin answered";
  } catch (const PlatformException& error) {
    EXPECT_EQ(error.code(), "no-plugin");
  }
  PlatformChannel timeZone(engine.messenger(), "morvado/time_zone");
  try {
    runTaskToCompletion(timeZone.invokeMethod("noSuchMethod"));
    FAIL() << "an unknown method answered";
  } catch (const PlatformException& error) {
    EXPECT_EQ(error.code(), "not-implemented");
  }
}

TEST(Channels, AnswerOnlyOnALaterTurnOfTheEventLoop) {
  RunningEngine engine;
  PlatformChannel timeZone(engine.messenger(), "morvado/time_zone");
  Task<EncodableValue> asking = timeZone.invokeMethod("localTimeZone");
  bool answered = false;
  // The task and the flag's address are passed as parameters, which the coroutine keeps in its own
  // frame while it is suspended. The flag itself lives on the test's stack and must outlast the
  // wait below.
  auto awaitAnswer = [](Task<EncodableValue> task, bool* done) -> Task<void> {
    co_await std::move(task);
    *done = true;
  };
  Task<void> waiting = awaitAnswer(std::move(asking), &answered);
  spawn(std::move(waiting));
  // Must come straight after spawn, before the event loop gets a turn. An answer delivered inside
  // the call would already have set the flag here.
  EXPECT_FALSE(answered);
  ASSERT_EVENTUALLY(answered);
}

TEST(Channels, AMessengerWithoutEngineFailsClearly) {
  PlatformChannel channel(std::make_shared<PlatformMessenger>(), "morvado/time_zone");
  // The call must end in an exception; a task that stayed pending would leave the caller waiting.
  EXPECT_THROW(runTaskToCompletion(channel.invokeMethod("localTimeZone")), PlatformException);
}

}  // namespace
}  // namespace morvado
