#include "id_token.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace morvado::plugins {

std::string userIdFromIdToken(const std::string& token) {
  const QList<QByteArray> parts = QByteArray::fromStdString(token).split('.');
  if (parts.size() != 3) return {};
  const auto payload = QByteArray::fromBase64Encoding(parts[1], QByteArray::Base64UrlEncoding |
                                                                    QByteArray::OmitTrailingEquals);
  if (!payload) return {};
  const QJsonObject claims = QJsonDocument::fromJson(*payload).object();
  const QString user = claims.value("user_id").toString(claims.value("sub").toString());
  return user.toStdString();
}

}  // namespace morvado::plugins
