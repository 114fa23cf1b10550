/*
 * Gives drawing commands a Qt application that needs no display, and delivers the bytes they
 * produce to a file or to standard output, turning the outcome into an exit status.
 */
#include "command_output.h"

#include "posctl_command.h"

#include <QSaveFile>

#include <cstdio>
#include <iostream>

namespace posctl {

namespace {

constexpr int kWriteFailed = 1;

}  // namespace

std::unique_ptr<QGuiApplication> offscreenApplication() {
  // Has to happen before the application is constructed, since Qt picks its platform plugin then.
  // A value already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Static because the returned application outlives this call and goes on referring to them.
  static int argc = 1;
  static char name[] = "posctl";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

int writeOutput(const QByteArray& bytes, const std::optional<std::string>& output, const char* command) {
  if (!output) {
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    return std::fflush(stdout) == 0 ? kSucceeded : kWriteFailed;
  }
  QSaveFile file(QString::fromStdString(*output));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    std::cerr << "posctl " << command << ": " << *output << " cannot be written (" << file.errorString().toStdString()
              << ")\n";
    return kWriteFailed;
  }
  return kSucceeded;
}

}  // namespace posctl
