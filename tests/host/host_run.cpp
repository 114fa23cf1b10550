/*
 * Starts a private Xvfb server and runs the program on it, driving both from outside with X
 * command-line tools. VirtualDisplay's constructor returns only once a server answers on the
 * number it picked; queries and input then each start a short-lived tool with DISPLAY set to that
 * server. HostRun launches the program there, polls for its window, idleness or exit, and kills it
 * on destruction if it still runs. It keeps a reference to the display, so the display must
 * outlive the run.
 */
#include "host_run.h"

#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <random>
#include <stdexcept>

namespace morvado::testing {

namespace {

void copyFile(const QString& from, const QString& to) {
  // QFile::copy does not overwrite, so an earlier copy has to go first.
  QFile::remove(to);
  if (!QFile::copy(from, to)) throw std::runtime_error(("cannot copy " + from).toStdString());
  QFile::setPermissions(to, QFileInfo(from).permissions());
}

// Returns the path of the copied program. The data folder is made either way; without the probe
// nothing is copied into it.
QString install(const QString& folder, bool withProbe) {
  const QDir build(BUILD_DIR);
  const QDir target(folder);
  target.mkpath("data");
  copyFile(build.filePath("morvado"), target.filePath("morvado"));
  for (const QString& library : build.entryList({"*.so"}, QDir::Files)) {
    copyFile(build.filePath(library), target.filePath(library));
  }
  if (withProbe) copyFile(PROBE_APP_PATH, target.filePath("data/app.so"));
  return target.filePath("morvado");
}

}  // namespace

VirtualDisplay::VirtualDisplay(QSize screen) : screen_(screen) {
  // Each try takes a random number that no server here holds, by lock file, socket file or abstract socket: a
  // server in another mount namespace on this network may hold only the abstract socket, and a client would reach
  // it instead of ours. The display is handed out once a client has reached our server on it.
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> numbers(100, 30000);
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int number = numbers(random);
    if (displayNumberInUse(number)) continue;
    name_ = ":" + QString::number(number);
    // No reset when the last client goes: the check that it answers as ours is a client, and a program that
    // connects while the server resets after it is refused ("could not connect to display").
    const QString mode = QString("%1x%2x24").arg(screen_.width()).arg(screen_.height());
    server_.start("Xvfb", {name_, "-screen", "0", mode, "-nolisten", "tcp", "-noreset"});
    // A server that cannot even be launched would fail on the other numbers too, so the tries end
    // here.
    if (!server_.waitForStarted()) break;
    // Also ends when the server exits, for instance because another process took the number after
    // the check; the next try then picks a new one.
    morvado::testing::waitUntil([&] { return server_.state() != QProcess::Running || answersAsOurs(); }, 30000);
    if (server_.state() == QProcess::Running && answersAsOurs()) return;
    stopServer();
  }
  throw std::runtime_error("no virtual X display could be started");
}

bool VirtualDisplay::displayNumberInUse(int number) {
  if (QFile::exists(QString("/tmp/.X%1-lock").arg(number))) return true;
  const QString socket = QString("/tmp/.X11-unix/X%1").arg(number);
  if (QFile::exists(socket)) return true;
  QFile sockets("/proc/net/unix");
  if (!sockets.open(QIODevice::ReadOnly)) return false;
  // Every listening socket of this network namespace, abstract ones with a leading '@'.
  for (const QByteArray& line : sockets.readAll().split('\n')) {
    // The whole path is compared at the line's end: "@/tmp/.X11-unix/X1100" counts for 1100 but
    // not for 100.
    if (line.endsWith(socket.toUtf8())) return true;
  }
  return false;
}

// Recognises the server by its screen size, such as "dimensions:    2560x1600 pixels"; the spaces
// must match xdpyinfo's own output. If the tool gets no connection, the text is missing and the
// answer is false.
bool VirtualDisplay::answersAsOurs() const {
  const QString info = run("xdpyinfo", {"-display", name_});
  return info.contains(QString("dimensions:    %1x%2 pixels").arg(screen_.width()).arg(screen_.height()));
}

void VirtualDisplay::stopServer() {
  if (server_.state() == QProcess::NotRunning) return;
  server_.terminate();
  if (!server_.waitForFinished(3000)) server_.kill();
  // After kill() this waits until the process is gone, so server_ can be started again for the
  // next try.
  server_.waitForFinished();
}

VirtualDisplay::~VirtualDisplay() { stopServer(); }

// Reading drains the server's output, so each call reports only what was said since the last one.
// A running server with nothing new to say gives an empty string; an ended one is reported even
// when silent.
QString VirtualDisplay::serverReport() const {
  const QString said = QString::fromUtf8(server_.readAllStandardError() + server_.readAllStandardOutput());
  if (server_.state() == QProcess::Running && said.isEmpty()) return {};
  const QString state = server_.state() == QProcess::Running
                            ? QStringLiteral("running")
                            : QStringLiteral("ended with %1").arg(server_.exitCode());
  return QStringLiteral("\n[Xvfb %1: %2] %3").arg(name_, state, said);
}

// A tool that cannot start or prints nothing gives an empty string, which callers treat as "not
// found" rather than as an error.
QString VirtualDisplay::run(const QString& program, const QStringList& arguments) const {
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", name_);
  tool.setProcessEnvironment(environment);
  tool.start(program, arguments);
  tool.waitForFinished(30000);
  return QString::fromUtf8(tool.readAllStandardOutput());
}

std::vector<QString> VirtualDisplay::visibleWindowsNamed(const QString& title) const {
  std::vector<QString> windows;
  // xdotool reads the name as a regular expression: the anchors make it match the whole title, and
  // special characters in the title would act as pattern syntax.
  const QString found = run("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"});
  for (const QString& line : found.split('\n', Qt::SkipEmptyParts)) windows.push_back(line.trimmed());
  return windows;
}

std::optional<QString> VirtualDisplay::findVisibleWindow(const QString& title) const {
  const auto windows = visibleWindowsNamed(title);
  if (windows.empty()) return std::nullopt;
  return windows.front();
}

QRect VirtualDisplay::outerGeometry(const QString& window) const {
  const QString info = run("xwininfo", {"-id", window});
  // Takes the number after the first colon of the line starting with the label, so "Width: 1200"
  // gives 1200. A missing label gives -1, so a failed xwininfo yields a rectangle of four -1
  // values.
  auto field = [&info](const QString& label) {
    for (const QString& line : info.split('\n')) {
      if (line.trimmed().startsWith(label)) return line.section(':', 1).trimmed().toInt();
    }
    return -1;
  };
  return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

// Does not go through run(), because the result here is the tool's exit code and not its output.
bool VirtualDisplay::closeLikeAUser(const QString& window) const {
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", name_);
  tool.setProcessEnvironment(environment);
  tool.start(CLOSE_WINDOW_TOOL, {window});
  return tool.waitForFinished(30000) && tool.exitCode() == 0;
}

void VirtualDisplay::typeInto(const QString& window, const QString& text, const QStringList& keys) const {
  // The type and key calls below name no window and go to whichever has the focus, so this must
  // come first.
  run("xdotool", {"windowfocus", window});
  if (!text.isEmpty()) run("xdotool", {"type", "--delay", "40", text});
  if (!keys.isEmpty()) run("xdotool", QStringList{"key", "--delay", "40"} + keys);
}

void VirtualDisplay::clickAt(const QString& window, QPoint point) const {
  // With --window the point counts from the window's top left corner; moving and clicking in one
  // call keeps them in order.
  run("xdotool", {"mousemove", "--window", window, QString::number(point.x()), QString::number(point.y()), "click",
                  "1"});
}

std::optional<QString> VirtualDisplay::focusedWindow() const {
  const QString focused = run("xdotool", {"getwindowfocus"}).trimmed();
  if (focused.isEmpty()) return std::nullopt;
  return focused;
}

QString HostRun::realProgram() { return QDir(BUILD_DIR).filePath("morvado"); }

// The XDG variables would take precedence over HOME, so they are removed to keep the program's
// files under the given home.
QProcessEnvironment HostRun::headlessEnvironment(const QString& home, const QString& platform) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.remove("XDG_DATA_HOME");
  environment.remove("XDG_CONFIG_HOME");
  environment.insert("HOME", home);
  environment.insert("QT_QPA_PLATFORM", platform);
  return environment;
}

bool HostRun::chooseRetailShop(const QString& home) {
  const QString data = QDir(home).filePath(".local/share/Morvado");
  QFile preferences(QDir(data).filePath("preferences.json"));
  // The folder must exist before the file can be opened. The text reaches the disk when the QFile
  // closes on return, before the caller starts the program.
  return QDir().mkpath(data) && preferences.open(QIODevice::WriteOnly) &&
         preferences.write(R"({"business_type_v1": "retail"})") > 0;
}

QString HostRun::installWithProbeApp(const QString& folder) { return install(folder, true); }

QString HostRun::installWithoutApp(const QString& folder) { return install(folder, false); }

HostRun::HostRun(const VirtualDisplay& display, QString program)
    : display_(display), program_(std::move(program)), environment_(QProcessEnvironment::systemEnvironment()) {
  // The program runs on the virtual display, not on the tests' offscreen platform.
  environment_.remove("QT_QPA_PLATFORM");
  environment_.insert("DISPLAY", display.name());
  process_.setProcessChannelMode(QProcess::MergedChannels);
}

HostRun::~HostRun() {
  if (running()) {
    process_.kill();
    process_.waitForFinished();
  }
}

void HostRun::start(const QStringList& arguments) {
  // Applied at the start, so changes made through environment() count up to this call and not
  // after it.
  process_.setProcessEnvironment(environment_);
  process_.start(program_, arguments);
  process_.waitForStarted();
}

// Stops early once the program has ended, so an empty result means either that or the timeout.
std::optional<QString> HostRun::waitForWindow(int timeoutMs) {
  std::optional<QString> window;
  morvado::testing::waitUntil(
      [&] {
        window = display_.findVisibleWindow("Morvado");
        return window || !running();
      },
      timeoutMs);
  return window;
}

// A timeout and an end by signal both give -1, which no normal exit code (0 to 255) can equal.
int HostRun::waitForExit(int timeoutMs) {
  if (!process_.waitForFinished(timeoutMs)) return -1;
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

namespace {

// Processor time the process has used, in clock ticks; -1 once it is gone.
long long processorTicks(qint64 pid) {
  QFile stat(QString("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  // After the command's name in parentheses: state is field 3, user and system time fields 14 and 15.
  const QByteArray line = stat.readAll();
  // The command's name may itself hold spaces or parentheses, so the split starts after the last
  // ')' and its space. fields[0] is then field 3, which puts fields 14 and 15 at indexes 11 and
  // 12.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return -1;
  return fields[11].toLongLong() + fields[12].toLongLong();
}

}  // namespace

// Compares processor time across one-second samples: readings of 100, 140 and 142 ticks give
// differences of 40 (busy) and 2 (idle), so it returns true after the second sample.
bool HostRun::waitUntilIdle(int timeoutMs) {
  constexpr int kSampleMs = 1000;
  constexpr long long kIdleTicks = 3;  // 30 ms of processor time in a second
  long long before = processorTicks(process_.processId());
  for (int waited = 0; waited < timeoutMs && before >= 0; waited += kSampleMs) {
    QTest::qWait(kSampleMs);
    const long long now = processorTicks(process_.processId());
    // Without the check for now >= 0, a process that has gone (-1) would give a negative
    // difference and pass as idle. Instead, before becomes -1 and the loop ends with false.
    if (now >= 0 && now - before <= kIdleTicks) return true;
    before = now;
  }
  return false;
}

void HostRun::kill() {
  process_.kill();
  // Returns once the process is gone, so the caller can read its files or start another run.
  process_.waitForFinished();
}

QString HostRun::output() {
  // readAll() empties the process's buffer, so the text is gathered in output_ and repeated calls
  // still return the program's output from the beginning.
  output_ += QString::fromUtf8(process_.readAll());
  return output_ + display_.serverReport();
}

}  // namespace morvado::testing
