// The raw-mode test page the printer settings print to check a connection: the
// paper width in large letters, the characters per line and the time.
#pragma once

#include <QByteArray>
#include <QDateTime>

namespace morvado {

QByteArray getTestPrintBytes(bool autoCut, int paperWidthMm, const QDateTime& printedAt);

}  // namespace morvado
