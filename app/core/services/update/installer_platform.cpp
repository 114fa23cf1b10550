/*
 * Chooses at compile time how a downloaded installer is checked and started. On Windows both steps
 * go to the win32 functions, which report a problem as text, and that text becomes an
 * InstallerRefused. Elsewhere both steps throw at once. Starting does not check the signature
 * itself, so a caller has to await verifySignature first.
 */
#include "core/services/update/installer_platform.h"

#include "core/utils/background.h"

#ifdef Q_OS_WIN
#include "core/services/update/win32/installer_win32.h"

#include <QDir>
#endif

namespace morvado {

namespace {

#ifdef Q_OS_WIN

class WindowsInstallerPlatform : public InstallerPlatform {
 public:
  Task<void> verifySignature(QString file, QString publisher) const override {
    // WinVerifyTrust reads the whole file and may fetch revocation lists: off the UI thread.
    const QString problem = co_await runInBackground([file, publisher] {
      return QString::fromStdWString(
          win32::installerSignatureProblem(QDir::toNativeSeparators(file).toStdWString(), publisher.toStdWString()));
    });
    // An empty text means the signature passed; otherwise the text is a clause, such as "it is not
    // signed", that fits inside the brackets.
    if (!problem.isEmpty()) {
      throw InstallerRefused(("The installer's signature cannot be verified (" + problem +
                              "), so it was not started.").toStdString());
    }
  }

  // Runs on the caller's thread and returns once the process is launched, not when the installer
  // finishes.
  void startInstaller(const QString& file, const QStringList& arguments) const override {
    std::vector<std::wstring> wide;
    for (const QString& argument : arguments) wide.push_back(argument.toStdWString());
    const QString problem =
        QString::fromStdWString(win32::startDetachedProcess(QDir::toNativeSeparators(file).toStdWString(), wide));
    if (!problem.isEmpty()) throw InstallerRefused(("The installer could not be started: " + problem + ".").toStdString());
  }
};

#else

// Only Windows can check an installer's signature, so here nothing downloaded is ever started.
class RefusingInstallerPlatform : public InstallerPlatform {
 public:
  Task<void> verifySignature(QString, QString) const override {
    throw InstallerRefused(
        "Installing updates works only on Windows: this computer cannot check the installer's signature.");
    // Makes this a coroutine, so the refusal is delivered through the Task, as on Windows, instead
    // of being thrown by the call itself.
    co_return;
  }

  void startInstaller(const QString&, const QStringList&) const override {
    throw InstallerRefused("Installing updates works only on Windows: the installer cannot run on this computer.");
  }
};

#endif

}  // namespace

std::shared_ptr<InstallerPlatform> systemInstallerPlatform() {
#ifdef Q_OS_WIN
  return std::make_shared<WindowsInstallerPlatform>();
#else
  return std::make_shared<RefusingInstallerPlatform>();
#endif
}

const Provider<std::shared_ptr<InstallerPlatform>> installerPlatformProvider{
    "installerPlatformProvider", [](Ref&) { return systemInstallerPlatform(); }};

}  // namespace morvado
