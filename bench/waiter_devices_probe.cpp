// The register's waiter service with its "Waiter phones" screen open, for
// bench/waiter_tables_load.sh: how long each turn of the register's event loop
// takes while phones poll (the cashier's clicks and keys wait for the turn in
// progress). Set up as the register sets itself up: the database file and the
// preferences beside it, the service switched on, the screen shown at 1366x768.
//
//   QT_QPA_PLATFORM=offscreen build/bench/waiter_devices_probe <db> [--preferences <file>]
//
// Its first line is posctl waiter-serve's ("waiter server at http://127.0.0.1:<port>/
// pairing code <code>"). On standard input, "start" begins the probe and "quit"
// ends the run, printing "UI turns: <n>, longest <ms> ms of work (<ms> ms on
// the wall clock), 99th percentile <ms> ms" (target: under 50 ms).
#include "core/database/app_database.h"
#include "core/logging/app_log.h"
#include "core/providers/core_providers.h"
#include "core/providers/provider_container.h"
#include "core/utils/run_task.h"
#include "core/widgets/app_fonts.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/apply_theme.h"
#include "features/waiter/data/waiter_server_notifier.h"
#include "features/waiter/presentation/waiter_devices_screen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace morvado;

// How long the event loop could not come round: a timer asks every 2 ms, and
// what the thread worked between two of its calls is at least one turn that
// held the loop. The thread's own processor time counts, so the other
// programs of a loaded machine do not; the wall-clock gap is shown beside it.
class TurnProbe {
 public:
  static constexpr int kIntervalMs = 2;

  TurnProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const double worked = threadMillis();
      if (since_.isValid()) {
        work_.push_back(worked - workedBefore_);
        longestWall_ = std::max(longestWall_, since_.nsecsElapsed() / 1e6);
      }
      workedBefore_ = worked;
      since_.start();
    });
  }
  void start() {
    work_.clear();
    longestWall_ = 0;
    since_.invalidate();
    timer_.start();
  }
  void report() {
    timer_.stop();
    std::vector<double> work = work_;
    std::sort(work.begin(), work.end());
    const double longest = work.empty() ? 0 : work.back();
    const double p99 = work.empty() ? 0 : work[static_cast<std::size_t>((work.size() - 1) * 0.99)];
    std::printf("UI turns: %zu, longest %.1f ms of work (%.1f ms on the wall clock), 99th percentile %.2f ms\n",
                work.size(), longest, longestWall_, p99);
    std::fflush(stdout);
  }

 private:
  static double threadMillis() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
  }

  QTimer timer_;
  QElapsedTimer since_;
  double workedBefore_ = 0;
  double longestWall_ = 0;
  std::vector<double> work_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  AppLog::toStandardError();
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  if (arguments.isEmpty()) {
    std::fprintf(stderr, "usage: waiter_devices_probe <db> [--preferences <file>]\n");
    return 2;
  }
  const QString databaseFile = arguments.front();
  const qsizetype given = arguments.indexOf(QStringLiteral("--preferences"));
  const QString preferencesFile = given > 0 && given + 1 < arguments.size()
                                      ? arguments[given + 1]
                                      : QFileInfo(databaseFile).dir().filePath(QStringLiteral("preferences.json"));
  AppFonts::load();
  applyTheme(AppTheme::lightTheme());

  ProviderContainer container(std::vector<ProviderOverride>{
      appDatabaseProvider.overrideWith(
          [databaseFile](Ref&) { return std::make_shared<AppDatabase>(LazyConnection::forFile(databaseFile)); }),
      preferencesProvider.overrideWith([preferencesFile](Ref&) { return std::make_shared<Preferences>(preferencesFile); }),
      // The bench's phones all come from one loopback address, where a shop's have one each.
      waiterServerBindingProvider.overrideWithValue(WaiterServerBinding{.address = QHostAddress(QHostAddress::LocalHost),
                                                                        .httpPort = 0,
                                                                        .discoveryPort = 0,
                                                                        .limits = {.perAddress = 64}})});
  std::shared_ptr<WaiterServerNotifier> server = container.notifier(waiterServerProvider);
  runTaskToCompletion(server->setEnabled(true));
  if (!server->state().running) return 1;

  QWidget window;
  window.resize(1366, 768);
  auto* screen = new WaiterDevicesScreen(container, &window);
  screen->resize(window.size());
  window.show();
  std::printf("waiter server at http://127.0.0.1:%u/ pairing code %s\n", server->boundPort().value_or(0),
              server->state().pairingCode.toStdString().c_str());
  std::fflush(stdout);

  TurnProbe probe;
  QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&commands, &QSocketNotifier::activated, [&commands, &probe] {
    std::string line;
    if (!std::getline(std::cin, line)) {
      commands.setEnabled(false);
      return;
    }
    if (line == "start") probe.start();
    if (line == "quit") {
      probe.report();
      QCoreApplication::quit();
    }
  });
  const int status = QCoreApplication::exec();
  delete screen;
  runTaskToCompletion(server->stop());
  return status;
}
