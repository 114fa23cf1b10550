/*
 * Converts paired-device records to and from JSON and supplies the token digest and the comparison
 * used for such secrets. Reading accepts both the digest form and the earlier plain-token form,
 * and hashes the latter so that the device in memory holds a digest in either case. Optional
 * fields get defaults when absent.
 */
#include "features/waiter/data/waiter_device.h"

#include "core/utils/json_field.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>

namespace morvado {

namespace {

using Json = nlohmann::ordered_json;

// "2024-05-01T19:02:11.250": local time to the millisecond, no zone.
QString pairedAtText(const QDateTime& at) { return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

// Also the six-digit fraction of records written with microseconds.
std::optional<QDateTime> readPairedAt(const QString& text) {
  static const QRegularExpression form(QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})(?:\.(\d{1,9}))?$)"));
  const QRegularExpressionMatch match = form.match(text);
  if (!match.hasMatch()) return std::nullopt;
  QDateTime at = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
  if (!at.isValid()) return std::nullopt;
  // Padding and then cutting gives exactly three digits: "25" becomes "25000" and then 250 ms,
  // "123456" becomes 123 ms, and no fraction becomes 0.
  const QString fraction = (match.captured(2) + QStringLiteral("000")).left(3);
  return at.addMSecs(fraction.toInt());
}

}  // namespace

QString waiterTokenHash(const QString& token) {
  return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool equalInConstantTime(const QByteArray& a, const QByteArray& b) {
  // Unequal lengths set a bit that the loop can only add to, never clear. The loop runs over the
  // whole shorter length without an early exit, so the position of a difference does not show in
  // the time taken.
  unsigned char difference = a.size() == b.size() ? 0 : 1;
  const qsizetype length = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < length; ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

Json WaiterDevice::toJson() const {
  Json json{{"tokenHash", tokenHash.toStdString()},
            {"name", name.toStdString()},
            {"pairedAt", pairedAtText(pairedAt).toStdString()}};
  if (waiter) json["waiter"] = waiter->toStdString();
  json["approved"] = approved;
  if (ip) json["ip"] = ip->toStdString();
  return json;
}

WaiterDevice WaiterDevice::fromJson(const Json& json, const QDateTime& now, bool* readPlainToken) {
  if (!json.is_object()) throw JsonFieldError("a device is not an object");
  WaiterDevice device;
  const std::optional<QString> hash = readText(json, "tokenHash");
  if (hash) {
    device.tokenHash = *hash;
  } else {
    const std::optional<QString> token = readText(json, "token");
    if (!token) throw JsonFieldError("\"tokenHash\" is missing");
    device.tokenHash = waiterTokenHash(*token);
    // The flag is only ever set to true here, so the caller must start it at false; one flag can
    // then serve a whole list of records.
    if (readPlainToken) *readPlainToken = true;
  }
  device.name = readText(json, "name").value_or(QStringLiteral("Phone"));
  const std::optional<QString> pairedAt = readText(json, "pairedAt");
  // A missing or unreadable time becomes the caller's "now", so it does not cost the record.
  device.pairedAt = (pairedAt ? readPairedAt(*pairedAt) : std::nullopt).value_or(now);
  device.waiter = readText(json, "waiter");
  // A record without this field reads as approved, whereas a newly made WaiterDevice starts as not
  // approved.
  device.approved = readBool(json, "approved").value_or(true);
  device.ip = readText(json, "ip");
  return device;
}

}  // namespace morvado
