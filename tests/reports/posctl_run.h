// posctl run as a shop's register runs it, in India's time zone, so its local days are those of the test's bills.
//
//   const PosctlRun run = runPosctl({"report", database, "--from", "2025-03-10", ...});
#pragma once

#include <QProcess>
#include <QStringList>

namespace morvado::testing {

struct PosctlRun {
  int exitCode = -1;
  QByteArray out;
  QString err;
};

inline PosctlRun runPosctl(const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Kolkata"));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(POSCTL_TOOL), arguments);
  if (!process.waitForFinished(120000)) return {};
  return {process.exitCode(), process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace morvado::testing
