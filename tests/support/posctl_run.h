// Runs build/tools/posctl as a person would, and keeps what it printed and its exit code.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace morvado::testing {

struct PosctlRun {
  int exitCode = -1;  // -1: it did not end within the time
  QByteArray bytes;   // standard output as written (PDFs, ESC/POS bytes)
  QString out;        // the same, read as UTF-8
  QString err;
};

PosctlRun runPosctl(const QStringList& arguments, int timeoutMs = 120000,
                    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// The posctl program, for a test that starts several at once.
QString posctlTool();

}  // namespace morvado::testing
