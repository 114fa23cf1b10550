/*
 * Reads the user's claims from the middle one of a token's three dot-separated parts, without
 * checking the signature.
 */
#include "id_token.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace morvado::plugins {

IdTokenClaims claimsOfIdToken(const std::string& token) {
  const QList<QByteArray> parts = QByteArray::fromStdString(token).split('.');
  if (parts.size() != 3) return {};
  const auto payload = QByteArray::fromBase64Encoding(parts[1], QByteArray::Base64UrlEncoding |
                                                                    QByteArray::OmitTrailingEquals);
  if (!payload) return {};
  // Text that is not a JSON object gives an empty object, and a claim that is missing or not text
  // reads as empty.
  const QJsonObject claims = QJsonDocument::fromJson(*payload).object();
  const auto text = [&claims](const char* name) { return claims.value(QLatin1String(name)).toString().toStdString(); };
  IdTokenClaims read{text("user_id"), text("email"), text("name"), text("picture")};
  if (read.userId.empty()) read.userId = text("sub");
  return read;
}

}  // namespace morvado::plugins
