// Staff PINs are never kept: only a salted PBKDF2-SHA256 hash of each,
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>", with a fresh random
// salt per hash. Hashing is slow on purpose; call both through runInBackground.
//
//   QString stored = co_await runInBackground([pin] { return hashStaffPin(pin); });
#pragma once

#include <QString>

namespace morvado {

// 4 to 8 digits.
bool isValidStaffPin(const QString& pin);

QString hashStaffPin(const QString& pin);

// False for a stored text of any other form.
bool staffPinMatches(const QString& pin, const QString& stored);

}  // namespace morvado
