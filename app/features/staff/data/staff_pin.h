// Staff PINs are never kept: only a salted PBKDF2-SHA256 hash of the trimmed PIN,
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>", with a fresh random salt
// per hash. Databases of the first staff screens may still hold the older form,
// 64 lowercase hex digits of SHA-256("<prefix>:<PIN>") with the build's PIN prefix:
// it is still taken, and replaced by the salted form at the member's next
// sign-in. Hashing is slow on purpose; call these through runInBackground.
//
//   QString stored = co_await runInBackground([pin] { return hashStaffPin(pin); });
#pragma once

#include <QString>

namespace morvado {

// PBKDF2 rounds of a new hash. One guess costs an attacker holding the database
// this many HMAC-SHA256 rounds per member.
inline constexpr int kStaffPinIterations = 60000;

// 4 to 6 digits, what the PIN pad takes.
bool isValidStaffPin(const QString& pin);

QString hashStaffPin(const QString& pin);

// The older, unsalted form, for reading what older databases hold.
QString legacyStaffPinHash(const QString& pin);

// False for a stored text of any other form, the empty text included.
bool staffPinMatches(const QString& pin, const QString& stored);

// True for a hash that should be stored again in the current form.
bool staffPinHashIsOutdated(const QString& stored);

}  // namespace morvado
