// The POSIX record locks a process holds on a file, as the kernel lists them in
// /proc/locks: what SQLite takes on a database and its "-shm".
//
//   EXPECT_GT(posixLocksHeld(child.processId(), databaseFile), 0);
#pragma once

#include <QString>

namespace morvado::testing {

int posixLocksHeld(qint64 pid, const QString& file);

}  // namespace morvado::testing
