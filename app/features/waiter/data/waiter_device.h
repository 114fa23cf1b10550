// One paired phone or kitchen screen. The register keeps only the SHA-256 of a
// device's token; the token itself leaves the register once, in the pairing
// reply. The list is stored as one JSON array under `waiter_devices_v1`:
//
//   [{"tokenHash":"9f2c…","name":"Android phone (web)","pairedAt":"2024-05-01T19:02:11.250",
//     "waiter":"Ravi","approved":true,"ip":"192.168.1.31"}]
//
// "waiter" and "ip" only when set; the last-seen time is never stored.
#pragma once

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>

#include <optional>

namespace morvado {

struct WaiterDevice {
  QString tokenHash;  // 64 lowercase hexadecimal characters
  QString name;
  QDateTime pairedAt;
  std::optional<QDateTime> lastSeen;  // this run only
  std::optional<QString> waiter;      // who signed in on it
  bool approved = false;
  std::optional<QString> ip;

  bool operator==(const WaiterDevice&) const = default;

  nlohmann::ordered_json toJson() const;
  // Throws JsonFieldError for a record that cannot be trusted (no text digest
  // or token, a field of the wrong type). A record of the earlier form, with the
  // plain "token", is read as its digest; `readPlainToken` tells so.
  static WaiterDevice fromJson(const nlohmann::ordered_json& json, const QDateTime& now,
                               bool* readPlainToken = nullptr);
};

// The SHA-256 of the token's UTF-8 bytes, lowercase hexadecimal.
QString waiterTokenHash(const QString& token);

// Two digests (or codes) compared in time that does not depend on where they differ.
bool equalInConstantTime(const QByteArray& a, const QByteArray& b);

}  // namespace morvado
