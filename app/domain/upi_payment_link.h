// The UPI payment link a customer's UPI app reads from the bill's QR code:
//
//   buildUpiPaymentUri("shop@bank", "Corner Shop", Money::fromPaise(9950), std::nullopt)
//     == "upi://pay?pa=shop%40bank&pn=Corner%20Shop&am=99.50&cu=INR"
#pragma once

#include "domain/money.h"

#include <QString>

#include <optional>

namespace morvado {

// pa (the payee's UPI id), pn (the payee's name, left out when blank), am (two
// decimals), cu (INR) and tn (the note, left out when none or
// blank); each value trimmed and percent-encoded as a URI component.
QString buildUpiPaymentUri(const QString& upiId, const QString& payeeName, Money amount,
                           const std::optional<QString>& note);

// Whether a text, trimmed, has the shape name@handle: two or more letters, digits,
// '_', '.' or '-', one '@', then two or more ASCII letters. The QR code is only
// offered for such an id.
bool looksLikeUpiId(const QString& text);

}  // namespace morvado
