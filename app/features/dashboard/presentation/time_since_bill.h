// How long ago a bill was taken, as the dashboard's recent bills say it:
// "Just now", "5 mins ago", "3 hours ago", "2 days ago" (whole units, cut toward
// zero; the plural also for 1). A bill dated in the future is "Just now".
#pragma once

#include <QDateTime>
#include <QString>

namespace morvado {

QString timeSinceBill(const QDateTime& now, const QDateTime& billTime);

}  // namespace morvado
