/*
 * Counts the entries of /proc/locks that match a process and a file's inode. A file that does not
 * exist counts 0, like one without locks.
 */
#include "support/posix_locks.h"

#include <QFile>

#include <sys/stat.h>

namespace morvado::testing {

int posixLocksHeld(qint64 pid, const QString& file) {
  struct stat status {};
  if (::stat(QFile::encodeName(file).constData(), &status) != 0) return 0;
  QFile locks(QStringLiteral("/proc/locks"));
  if (!locks.open(QIODevice::ReadOnly)) return 0;
  // "1: POSIX  ADVISORY  READ 4242 08:02:1311 128 128"; a waiter's line has "->" after the number.
  int held = 0;
  for (const QByteArray& line : locks.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    // A waiter's "->" takes the place of "POSIX" in fields[1], so only granted locks count.
    if (fields.size() < 8 || fields[1] != "POSIX") continue;
    const QList<QByteArray> device = fields[5].split(':');
    // In the sample line fields[4] is 4242 and device[2] is 1311, the inode.
    if (fields[4].toLongLong() == pid && device.size() == 3 && device[2].toULongLong() == status.st_ino) ++held;
  }
  return held;
}

}  // namespace morvado::testing
