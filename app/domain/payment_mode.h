// Payment modes are plain texts: "Cash", "Card", "UPI" and whatever methods the
// shop adds. These give every part of the register the same reading of one:
// a mode is compared trimmed and in lower case.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace morvado {

// What bills.payment_mode holds: "Cash" (also for an empty mode), "Card" and
// "UPI" in their own spelling, any other mode trimmed and as typed.
QString normalizePaymentModeForDatabase(const QString& mode);

// The configured method that `wanted` (none: cash) selects: the one equal to
// it, else the cash one, else the first; "Cash" when none are configured. The
// method comes back exactly as configured.
QString matchPaymentMethodToList(const QStringList& methods, const std::optional<QString>& wanted);

bool isCashPaymentMode(const QString& mode);
bool isUpiPaymentMode(const QString& mode);

// The Material icon name of a payment button for the mode.
QString paymentMethodIcon(const QString& mode);

}  // namespace morvado
