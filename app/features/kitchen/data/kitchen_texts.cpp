/*
 * Turns quantities, times and cart lines into short display texts, with the ticket summary reusing
 * the quantity text.
 */
#include "features/kitchen/data/kitchen_texts.h"

#include "core/utils/double_text.h"

#include <QStringList>

#include <cmath>

namespace morvado {

QString kitchenQuantityText(double quantity) {
  // Adding 0.0 turns a negative zero into plain zero, so it reads "0" and not "-0".
  QString text = doubleToText(quantity + 0.0);
  if (text.endsWith(QStringLiteral(".0"))) text.chop(2);
  return text;
}

QString runningSinceText(const std::optional<QDateTime>& since, const QDateTime& now) {
  if (!since) return QString();
  // Whole division drops the seconds: 3900 seconds are 65 minutes and read "1 h 5 min", while 59
  // seconds give 0 and read "just now".
  const qint64 minutes = since->secsTo(now) / 60;
  if (minutes < 1) return QStringLiteral("just now");
  if (minutes < 60) return QStringLiteral("%1 min").arg(minutes);
  return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

QString kotSummaryText(const std::vector<CartItem>& lines) {
  QStringList parts;
  for (const CartItem& line : lines) {
    parts << kitchenQuantityText(std::fabs(line.quantity)) + QStringLiteral("× ") + line.item.name;
  }
  return parts.join(QStringLiteral(", "));
}

}  // namespace morvado
