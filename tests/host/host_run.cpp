#include "host_run.h"

#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace morvado::testing {

namespace {

void copyFile(const QString& from, const QString& to) {
  QFile::remove(to);
  if (!QFile::copy(from, to)) throw std::runtime_error(("cannot copy " + from).toStdString());
  QFile::setPermissions(to, QFileInfo(from).permissions());
}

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

VirtualDisplay::VirtualDisplay() {
  // Xvfb picks a free display itself and writes its number to the given
  // descriptor: tests that run side by side never race for one.
  server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "2560x1600x24", "-nolisten", "tcp"});
  server_.waitForStarted();
  morvado::testing::waitUntil([&] { return server_.state() != QProcess::Running || server_.canReadLine(); }, 30000);
  const QString number = QString::fromUtf8(server_.readLine()).trimmed();
  if (server_.state() != QProcess::Running || number.isEmpty()) {
    throw std::runtime_error("no virtual X display could be started");
  }
  name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  server_.terminate();
  if (!server_.waitForFinished(3000)) server_.kill();
  server_.waitForFinished();
}

QString VirtualDisplay::run(const QString& program, const QStringList& arguments) const {
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", name_);
  tool.setProcessEnvironment(environment);
  tool.start(program, arguments);
  tool.waitForFinished(10000);
  return QString::fromUtf8(tool.readAllStandardOutput());
}

std::vector<QString> VirtualDisplay::visibleWindowsNamed(const QString& title) const {
  std::vector<QString> windows;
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
  auto field = [&info](const QString& label) {
    for (const QString& line : info.split('\n')) {
      if (line.trimmed().startsWith(label)) return line.section(':', 1).trimmed().toInt();
    }
    return -1;
  };
  return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

bool VirtualDisplay::closeLikeAUser(const QString& window) const {
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", name_);
  tool.setProcessEnvironment(environment);
  tool.start(CLOSE_WINDOW_TOOL, {window});
  return tool.waitForFinished(10000) && tool.exitCode() == 0;
}

QString HostRun::realProgram() { return QDir(BUILD_DIR).filePath("morvado"); }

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
  process_.setProcessEnvironment(environment_);
  process_.start(program_, arguments);
  process_.waitForStarted();
}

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

int HostRun::waitForExit(int timeoutMs) {
  if (!process_.waitForFinished(timeoutMs)) return -1;
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

QString HostRun::output() {
  output_ += QString::fromUtf8(process_.readAll());
  return output_;
}

}  // namespace morvado::testing
