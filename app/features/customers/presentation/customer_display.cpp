/*
 * Turns a name into avatar initials and an amount into Indian-grouped text, working on whole paise
 * so that no rounding comes in.
 */
#include "features/customers/presentation/customer_display.h"

#include <QStringList>

namespace morvado {

QString customerInitials(const QString& name) {
  const QStringList parts = name.trimmed().split(QLatin1Char(' '));
  QString initials;
  for (qsizetype i = 0; i < parts.size() && i < 2; ++i) {
    if (!parts[i].isEmpty()) initials += parts[i].at(0);
  }
  return initials.toUpper();
}

QString indianGroupedAmount(Money amount) {
  const std::int64_t paise = amount.paise();
  // Negating after the cast to unsigned keeps even the smallest 64-bit value from overflowing.
  const std::uint64_t magnitude = paise < 0 ? -static_cast<std::uint64_t>(paise) : static_cast<std::uint64_t>(paise);
  QString digits = QString::number(magnitude / 100);
  QString grouped;
  if (digits.size() > 3) {
    grouped = QLatin1Char(',') + digits.right(3);
    digits.chop(3);
    // 1234567 goes from ",567" to ",34,567", and the leftover "12" is put in front below.
    while (digits.size() > 2) {
      grouped.prepend(QLatin1Char(',') + digits.right(2));
      digits.chop(2);
    }
    grouped.prepend(digits);
  } else {
    grouped = digits;
  }
  const unsigned cents = static_cast<unsigned>(magnitude % 100);
  if (cents != 0) {
    // Padding to two digits keeps 5 paise as ".05", while 50 becomes ".5".
    QString fraction = QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
    if (fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
    grouped += QLatin1Char('.') + fraction;
  }
  return paise < 0 ? QLatin1Char('-') + grouped : grouped;
}

}  // namespace morvado
