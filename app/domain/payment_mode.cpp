/*
 * Reads a payment mode by its trimmed, lower-case form and answers with the spelling to store, the
 * configured method, a yes or no, or an icon name. Every comparison goes through comparable, so "
 * Upi " and "UPI" count as one mode.
 */
#include "domain/payment_mode.h"

namespace morvado {

namespace {

// These keys must stay in lower case, since they are compared with what comparable returns.
const QString kCash = QStringLiteral("cash");
const QString kCard = QStringLiteral("card");
const QString kUpi = QStringLiteral("upi");

QString comparable(const QString& mode) { return mode.trimmed().toLower(); }

}  // namespace

QString normalizePaymentModeForDatabase(const QString& mode) {
  const QString key = comparable(mode);
  if (key.isEmpty() || key == kCash) return QStringLiteral("Cash");
  if (key == kCard) return QStringLiteral("Card");
  if (key == kUpi) return QStringLiteral("UPI");
  return mode.trimmed();
}

QString matchPaymentMethodToList(const QStringList& methods, const std::optional<QString>& wanted) {
  // Must come first, as the last fallback takes methods.first().
  if (methods.isEmpty()) return QStringLiteral("Cash");
  const auto firstEqualTo = [&methods](const QString& key) -> std::optional<QString> {
    for (const QString& method : methods) {
      if (comparable(method) == key) return method;
    }
    return std::nullopt;
  };
  // The whole list is searched for the wanted mode before cash is tried: with Cash and Card
  // configured, " card" selects Card and "cheque" falls back to Cash.
  if (auto match = firstEqualTo(comparable(wanted.value_or(kCash)))) return *match;
  if (auto cash = firstEqualTo(kCash)) return *cash;
  return methods.first();
}

bool isCashPaymentMode(const QString& mode) { return comparable(mode) == kCash; }

bool isUpiPaymentMode(const QString& mode) { return comparable(mode) == kUpi; }

QString paymentMethodIcon(const QString& mode) {
  const QString key = comparable(mode);
  if (key == kCash) return QStringLiteral("payments");
  if (key == kCard) return QStringLiteral("credit_card");
  if (key == kUpi) return QStringLiteral("qr_code");
  return QStringLiteral("payment");
}

}  // namespace morvado
