// posctl run as a shop's register in India runs it, so its local days are those of the test's bills.
//
//   const PosctlRun run = runPosctlInIndia({"report", database, "--from", "2025-03-10", ...});
#pragma once

#include "support/posctl_run.h"

#include <QByteArray>

namespace morvado::testing {

// The child takes the time zone from the environment it inherits; the test's own is put back afterwards.
inline PosctlRun runPosctlInIndia(const QStringList& arguments) {
  const bool hadZone = qEnvironmentVariableIsSet("TZ");
  const QByteArray zone = qgetenv("TZ");
  qputenv("TZ", "Asia/Kolkata");
  PosctlRun run = runPosctl(arguments);
  if (hadZone) {
    qputenv("TZ", zone);
  } else {
    qunsetenv("TZ");
  }
  return run;
}

}  // namespace morvado::testing
