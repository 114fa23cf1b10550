// A stand-in app library for tests of the engine and the host. It records
// what its entry received and when it showed its first content, so tests can
// check what the real app cannot tell them.
//   PROBE_ARGUMENTS_FILE  the entry-point arguments, one per line
//   PROBE_ROOT_DELAY_MS   wait this long before showing content
//   PROBE_ROOT_FILE       created at the moment the content is shown
//   PROBE_EXIT_CODE       once shown, ask Qt to end the application with this code
#include "vitrail/vitrail_app.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QTimer>

namespace {

VitrailAppHost lastHost{};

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
