/*
 * Builds the payment link as a list of key=value pairs joined by '&', and tests whether a text has
 * the shape of a payee id. Texts typed by people are trimmed and percent-encoded, so an '&' or '='
 * in a name cannot start another pair.
 */
#include "domain/upi_payment_link.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

namespace morvado {

namespace {

// Everything but letters, digits and - _ . ! ~ * ' ( ) becomes %XX of its UTF-8 bytes.
QString uriComponent(const QString& value) {
  return QString::fromLatin1(value.toUtf8().toPercentEncoding(QByteArrayLiteral("!~*'()")));
}

}  // namespace

QString buildUpiPaymentUri(const QString& upiId, const QString& payeeName, Money amount,
                           const std::optional<QString>& note) {
  QStringList pairs{QStringLiteral("pa=") + uriComponent(upiId.trimmed())};
  if (const QString name = payeeName.trimmed(); !name.isEmpty()) pairs << QStringLiteral("pn=") + uriComponent(name);
  // The amount and the currency go in unencoded, as digits, a point and letters need no encoding.
  pairs << QStringLiteral("am=") + QString::fromStdString(amount.decimalText()) << QStringLiteral("cu=INR");
  if (const QString text = note.value_or(QString()).trimmed(); !text.isEmpty()) {
    pairs << QStringLiteral("tn=") + uriComponent(text);
  }
  return QStringLiteral("upi://pay?") + pairs.join(QLatin1Char('&'));
}

bool looksLikeUpiId(const QString& text) {
  // Compiled once on first use. Anchoring makes the whole text match, so "my shop@bank" is turned
  // down for its blank.
  static const QRegularExpression shape(
      QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_.\\-]{2,}@[a-zA-Z]{2,}")));
  return shape.match(text.trimmed()).hasMatch();
}

}  // namespace morvado
