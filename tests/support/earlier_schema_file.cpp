/*
 * Runs dbprobe as a child process and waits for it to write the file.
 */
#include "support/earlier_schema_file.h"

#include <QProcess>

namespace morvado::testing {

QString writeEarlierSchemaFile(int version, const QString& file) {
  QProcess probe;
  probe.start(QStringLiteral(DBPROBE_PATH), {QStringLiteral("make-fixture"), QString::number(version), file});
  // False after a minute, and also when the program could not be started.
  if (!probe.waitForFinished(60000)) return QStringLiteral("dbprobe did not finish");
  if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
    return QString::fromUtf8(probe.readAllStandardError());
  }
  return {};
}

}  // namespace morvado::testing
