// A virtual X display of a test's own and a run of the program on it.
#pragma once

#include <QProcess>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace morvado::testing {

class VirtualDisplay {
 public:
  // One screen of that size (a large one unless a test needs a shop's small screen).
  explicit VirtualDisplay(QSize screen = {2560, 1600});
  ~VirtualDisplay();

  const QString& name() const { return name_; }
  // Ids of the mapped windows with this exact title.
  std::vector<QString> visibleWindowsNamed(const QString& title) const;
  std::optional<QString> findVisibleWindow(const QString& title) const;
  // Position and outer size of a top-level window, as X reports them.
  QRect outerGeometry(const QString& window) const;
  // WM_DELETE_WINDOW, as a window manager's close button sends it.
  bool closeLikeAUser(const QString& window) const;
  // Keys as a person (or a barcode scanner) types them into the window, which gets the keyboard first:
  // the text's characters, then keys by their X names ("Return", "F2").
  void typeInto(const QString& window, const QString& text, const QStringList& keys = {}) const;
  // A left click at a point of the window, as a person's mouse makes it.
  void clickAt(const QString& window, QPoint point) const;
  // The window that has the keyboard now (a dialog the program just opened).
  std::optional<QString> focusedWindow() const;
  // What the server said, and whether it still runs: for a failure's message.
  QString serverReport() const;

 private:
  static bool displayNumberInUse(int number);
  bool answersAsOurs() const;
  void stopServer();
  QString run(const QString& program, const QStringList& arguments) const;

  mutable QProcess server_;  // read from when a failure is reported
  QSize screen_;
  QString name_;
};

class HostRun {
 public:
  static QString realProgram();
  // The test's own environment for a run without a display, at home in `home`, on the Qt platform `platform`.
  static QProcessEnvironment headlessEnvironment(const QString& home, const QString& platform);
  // The shop's kind already chosen in `home`, so the register's start opens its database (a first run makes
  // none before the choice); false when the preferences could not be written.
  static bool chooseRetailShop(const QString& home);
  // A copy of the program and its libraries in `folder`, with the probe app or with no app at all.
  static QString installWithProbeApp(const QString& folder);
  static QString installWithoutApp(const QString& folder);

  HostRun(const VirtualDisplay& display, QString program);
  ~HostRun();

  QProcessEnvironment& environment() { return environment_; }
  void start(const QStringList& arguments = {});
  bool running() const { return process_.state() != QProcess::NotRunning; }
  // Generous: a sanitized program on a loaded 2-core machine can take half a minute to show its window.
  std::optional<QString> waitForWindow(int timeoutMs = 90000);
  int waitForExit(int timeoutMs = 90000);
  // Until the program has used next to no processor time for a second: it has started and drawn what it shows.
  bool waitUntilIdle(int timeoutMs = 120000);
  // SIGKILL, as `kill -9`: nothing closed, nothing flushed.
  void kill();
  QString output();

 private:
  const VirtualDisplay& display_;
  QString program_;
  QProcessEnvironment environment_;
  QProcess process_;
  QString output_;
};

}  // namespace morvado::testing
