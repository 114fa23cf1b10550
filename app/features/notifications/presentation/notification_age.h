// How old a notice is, as its tile says it: "Just now" (also for a time in the
// future), "5m ago", "3h ago", "2d ago" in whole units cut toward zero, and
// from seven days on its date ("5/3/2025", day/month/year without leading zeros).
#pragma once

#include <QDateTime>
#include <QString>

namespace morvado {

QString notificationAge(const QDateTime& now, const QDateTime& createdAt);

}  // namespace morvado
