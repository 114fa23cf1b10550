#include "features/dashboard/presentation/time_since_bill.h"

namespace morvado {

QString timeSinceBill(const QDateTime& now, const QDateTime& billTime) {
  const qint64 seconds = billTime.secsTo(now);
  const qint64 minutes = seconds / 60;
  const qint64 hours = minutes / 60;
  if (minutes < 1) return QStringLiteral("Just now");
  if (minutes < 60) return QStringLiteral("%1 mins ago").arg(minutes);
  if (hours > 23) return QStringLiteral("%1 days ago").arg(hours / 24);
  return QStringLiteral("%1 hours ago").arg(hours);
}

}  // namespace morvado
