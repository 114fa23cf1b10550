/*
 * Runs the waiter server on a database file inside a Qt event loop until a signal or "quit" ends
 * it. The options are read first, then the file is claimed, and a provider container is built over
 * that file, the preferences and the ports. The server's state drives the output, where each newly
 * waiting device is announced once, while standard input drives approval and quitting. Stop
 * signals reach the loop through a socket pair, and the server is stopped before the container is
 * taken down.
 */
#include "waiter_serve_command.h"

#include "command_output.h"
#include "existing_database.h"
#include "posctl_command.h"

#include "core/database/app_database.h"
#include "core/database/database_file_claim.h"
#include "core/logging/app_log.h"
#include "core/providers/core_providers.h"
#include "core/providers/provider_container.h"
#include "core/utils/run_task.h"
#include "features/waiter/data/waiter_links.h"
#include "features/waiter/data/waiter_server_notifier.h"

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <iostream>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace posctl {

namespace {

constexpr int kServeFailed = 1;

// The signal handler writes to end 1 and the event loop watches end 0. It is global because a
// handler is given nothing but the signal number.
int stopSignalPipe[2] = {-1, -1};

// Only writes a byte, which is allowed inside a signal handler; Qt calls are not, so quitting is
// left to the notifier on the other end.
void onStopSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(stopSignalPipe[1], &byte, 1);
}

struct ServeOptions {
  QString database;
  QString preferences;
  quint16 port = 8737;
  quint16 discoveryPort = 8738;
};

// Takes 0 to 65535 and leaves the port untouched otherwise. The range is checked before the cast,
// which would turn 70000 into 4464.
bool readPort(const std::string& value, quint16& port) {
  bool ok = false;
  const uint number = QString::fromStdString(value).toUInt(&ok);
  if (!ok || number > 65535) return false;
  port = static_cast<quint16>(number);
  return true;
}

bool readOptions(const std::vector<std::string>& arguments, ServeOptions& options) {
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool valued = argument == "--port" || argument == "--discovery-port" || argument == "--preferences";
    // An option in last place has no value and falls through to the rest. With shop.sqlite --port
    // that makes two entries there, and the line is refused below.
    if (valued && i + 1 < arguments.size()) {
      const std::string& value = arguments[++i];
      if (argument == "--preferences") {
        options.preferences = QString::fromStdString(value);
      } else if (!readPort(value, argument == "--port" ? options.port : options.discoveryPort)) {
        return false;
      }
      continue;
    }
    rest.push_back(argument);
  }
  if (rest.size() != 1) return false;
  options.database = QString::fromStdString(rest.front());
  if (options.preferences.isEmpty()) {
    // The default lies beside the database: /data/shop.sqlite gives /data/preferences.json.
    options.preferences = QFileInfo(options.database).dir().filePath(QStringLiteral("preferences.json"));
  }
  return true;
}

// Allows every device waiting for approval.
morvado::Task<void> approveWaiting(std::shared_ptr<morvado::WaiterServerNotifier> server) {
  // A copy, because the state can change while an approval is awaited and a reference into it
  // could then dangle. The server is taken by value for a like reason: it must stay alive across
  // the awaits.
  const std::vector<morvado::WaiterDevice> devices = server->state().devices;
  for (const morvado::WaiterDevice& device : devices) {
    if (device.approved) continue;
    co_await server->approve(device.tokenHash);
    std::cout << "approved " << device.name.toStdString() << std::endl;
  }
}

}  // namespace

int runWaiterServeCommand(const std::vector<std::string>& arguments) {
  using namespace morvado;
  ServeOptions options;
  if (!readOptions(arguments, options)) {
    std::cerr << "posctl waiter-serve: give a database file, optionally --port N, --discovery-port N and "
                 "--preferences <file>\n";
    return kBadInput;
  }
  // The address line comes first on standard output, whatever the start logs.
  AppLog::toStandardError();
  const std::unique_ptr<QGuiApplication> application = offscreenApplication();
  // Made before the handlers are installed, so that they never write to the -1 descriptors.
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, stopSignalPipe) != 0) return kServeFailed;
  // A signal that comes while the server is still starting leaves its byte in the socket, and the
  // notifier picks it up once the loop runs.
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);

  const QString databaseFile = options.database;
  const QString preferencesFile = options.preferences;
  // Serving is a register's work on the file: held for the whole run, as the register holds it.
  std::shared_ptr<DatabaseFileClaim> claim;
  try {
    // Claimed before the container exists, so a refused claim ends the run before the server is
    // set up.
    claim = DatabaseFileClaim::claim(databaseFile);
  } catch (const std::exception& error) {
    std::cerr << "posctl waiter-serve: " << error.what() << '\n';
    return kServeFailed;
  }
  auto container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
      appDatabaseProvider.overrideWith(
          [databaseFile](Ref&) { return std::make_shared<AppDatabase>(writingConnection(databaseFile)); }),
      preferencesProvider.overrideWith([preferencesFile](Ref&) { return std::make_shared<Preferences>(preferencesFile); }),
      waiterServerBindingProvider.overrideWithValue(
          WaiterServerBinding{.httpPort = options.port, .discoveryPort = options.discoveryPort})});
  std::shared_ptr<WaiterServerNotifier> server = container->notifier(waiterServerProvider);
  runTaskToCompletion(server->start());
  const WaiterServerState& started = server->state();
  // A failed start is read from the state, whose error text may be absent.
  if (!started.running) {
    std::cerr << "posctl waiter-serve: " << started.error.value_or(QStringLiteral("the server did not start")).toStdString()
              << '\n';
    return kServeFailed;
  }
  const QString host = started.addresses.isEmpty() ? QStringLiteral("127.0.0.1") : started.addresses.first();
  // The bound port is printed, not the requested one, since --port 0 gives the real number only
  // after binding. std::endl flushes, so a program reading through a pipe gets the line at once.
  std::cout << "waiter server at http://" << host.toStdString() << ':' << server->boundPort().value_or(0)
            << "/ pairing code " << started.pairingCode.toStdString() << std::endl;

  // Token hashes already announced. A device may wait through many state changes, and insert
  // reports false from the second time on. Declared before the subscription, so it outlives the
  // listener that refers to it.
  std::set<QString> announced;
  const Subscription pending = container->listen(waiterServerProvider, [&announced](const WaiterServerState& state) {
    for (const WaiterDevice& device : state.devices) {
      if (device.approved || !announced.insert(device.tokenHash).second) continue;
      std::cout << "pending " << device.name.toStdString() << " (" << device.ip.value_or(QStringLiteral("?")).toStdString()
                << ')' << std::endl;
    }
  });

  QSocketNotifier stopping(stopSignalPipe[0], QSocketNotifier::Read);
  QObject::connect(&stopping, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
  QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&commands, &QSocketNotifier::activated, [&commands, server] {
    std::string line;
    // At end of input the descriptor stays readable, so a notifier left enabled would fire again
    // and again.
    if (!std::getline(std::cin, line)) {
      commands.setEnabled(false);  // no more commands; serving goes on
      return;
    }
    if (line == "approve") spawn(approveWaiting(server));
    if (line == "quit") QCoreApplication::quit();
  });

  const int status = QCoreApplication::exec();
  runTaskToCompletion(server->stop());
  // Taken down here, ahead of the file claim, which is held until the function returns.
  container.reset();
  return status;
}

}  // namespace posctl
