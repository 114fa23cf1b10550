/*
 * Starts the program at the compiled-in path POSCTL_TOOL, blocks until it ends and gathers its
 * exit code and both output streams.
 */
#include "support/posctl_run.h"

#include <QProcess>

namespace morvado::testing {

QString posctlTool() { return QStringLiteral(POSCTL_TOOL); }

PosctlRun runPosctl(const QStringList& arguments, int timeoutMs, const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(POSCTL_TOOL), arguments);
  // A program that could not start lands here too. The second wait collects the killed process
  // before QProcess is destroyed.
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  PosctlRun run;
  // A crash also gives -1, but its output is kept.
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.bytes = process.readAllStandardOutput();
  run.out = QString::fromUtf8(run.bytes);
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

}  // namespace morvado::testing
