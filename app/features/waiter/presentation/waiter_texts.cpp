/*
 * Turns an item count and a time of day into the text the waiter link shows.
 */
#include "features/waiter/presentation/waiter_texts.h"

#include "core/utils/double_text.h"

#include <QLocale>

namespace morvado {

QString waiterItemCountText(double count) {
  QString text = doubleToText(count);
  // A whole count loses its ending, "2.0" becoming "2", while "2.5" stays.
  if (text.endsWith(QLatin1String(".0"))) text.chop(2);
  return text;
}

QString waiterClockTime(const QDateTime& at) { return QLocale().toString(at.time(), QStringLiteral("hh:mm AP")); }

}  // namespace morvado
