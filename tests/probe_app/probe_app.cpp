// A stand-in app library for tests of the engine and the host. It records
// what its entry received and when it showed its first content, so tests can
// check what the real app cannot tell them.
//   PROBE_ARGUMENTS_FILE  the entry-point arguments, one per line
//   PROBE_ROOT_DELAY_MS   wait this long before showing content
//   PROBE_ROOT_FILE       created at the moment the content is shown
//   PROBE_EXIT_CODE       once shown, ask Qt to end the application with this code
//   PROBE_CLOSE_FILE      ask the window manager to be consulted before the window closes; each close asked for
//                         adds a line to this file, and the second one is answered with "close"
#include "codec/method_codec.h"
#include "vitrail/vitrail_app.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QTimer>

namespace {

VitrailAppHost lastHost{};

constexpr const char* kWindowManager = "morvado/window_manager";

void callWindowManager(const VitrailAppHost& host, const char* method, const vitrail::EncodableValue& arguments) {
  const std::vector<uint8_t> call = vitrail::encodeMethodCall({method, arguments});
  host.send_message(host.context, kWindowManager, call.data(), call.size(), [](const uint8_t*, size_t, void*) {},
                    nullptr);
}

void onWindowManagerMessage(const uint8_t* data, size_t size, void*) {
  static int closesAsked = 0;
  if (vitrail::decodeMethodCall(data, size).method != "closeRequested") return;
  QFile file(qEnvironmentVariable("PROBE_CLOSE_FILE"));
  if (file.open(QIODevice::Append)) file.write("close asked\n");
  file.close();
  if (++closesAsked == 2) callWindowManager(lastHost, "close", {});
}

void consultBeforeClosing(const VitrailAppHost& host) {
  host.set_message_handler(host.context, kWindowManager, &onWindowManagerMessage, nullptr);
  callWindowManager(host, "setPreventClose", true);
}

void showContent(VitrailAppHost host) {
  auto* content = new QLabel(QStringLiteral("probe"));
  content->setAutoFillBackground(true);
  host.set_root_widget(host.context, content);
  const QString marker = qEnvironmentVariable("PROBE_ROOT_FILE");
  if (!marker.isEmpty()) {
    QFile file(marker);
    file.open(QIODevice::WriteOnly);
  }
  if (qEnvironmentVariableIsSet("PROBE_EXIT_CODE")) {
    const int code = qEnvironmentVariableIntValue("PROBE_EXIT_CODE");
    QTimer::singleShot(500, [code] { QCoreApplication::exit(code); });
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void vitrail_main(const VitrailAppHost* host) {
  lastHost = *host;
  const QString argumentsFile = qEnvironmentVariable("PROBE_ARGUMENTS_FILE");
  if (!argumentsFile.isEmpty()) {
    QFile file(argumentsFile);
    if (file.open(QIODevice::WriteOnly)) {
      for (int i = 0; i < host->argc; ++i) {
        file.write(host->argv[i]);
        file.write("\n");
      }
    }
  }
  if (qEnvironmentVariableIsSet("PROBE_CLOSE_FILE")) consultBeforeClosing(*host);
  const int delay = qEnvironmentVariableIntValue("PROBE_ROOT_DELAY_MS");
  if (delay > 0) {
    const VitrailAppHost copy = *host;
    QTimer::singleShot(delay, [copy] { showContent(copy); });
  } else {
    showContent(*host);
  }
}

// What the last entry call received; in-process tests talk to the engine through it.
extern "C" __attribute__((visibility("default"))) const VitrailAppHost* probe_last_host() { return &lastHost; }
