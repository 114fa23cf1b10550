/*
 * Tests the age in seconds against growing limits and uses the first unit that fits; integer
 * division drops the remainder.
 */
#include "features/notifications/presentation/notification_age.h"

namespace morvado {

QString notificationAge(const QDateTime& now, const QDateTime& createdAt) {
  const qint64 seconds = createdAt.secsTo(now);
  if (seconds < 60) return QStringLiteral("Just now");
  // 3599 seconds still gives "59m ago", 3600 gives "1h ago".
  if (seconds < 3600) return QString::number(seconds / 60) + QStringLiteral("m ago");
  if (seconds < 86400) return QString::number(seconds / 3600) + QStringLiteral("h ago");
  if (seconds < 7 * 86400) return QString::number(seconds / 86400) + QStringLiteral("d ago");
  // The day is taken in local time, so a notice stored in UTC shows the user's own date.
  const QDate day = createdAt.toLocalTime().date();
  return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

}  // namespace morvado
