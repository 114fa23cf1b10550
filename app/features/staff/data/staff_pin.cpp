/*
 * Turns PINs into stored texts and checks typed PINs against them. staffPinMatches looks at the
 * shape of the stored text to choose between the older digest and the salted form, then derives
 * the same bytes from the typed PIN and compares them. The salt and the round count are read from
 * the stored text itself, so hashes made with another count still match. PINs are trimmed before
 * hashing on each path, so outer spaces make no difference.
 */
#include "features/staff/data/staff_pin.h"

#include "core/utils/build_settings.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace morvado {

namespace {

const QString kPinHashScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kPinSaltBytes = 16;
constexpr int kPinHashBytes = 32;

QByteArray derivePinKey(const QString& pin, const QByteArray& salt, int iterations) {
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.trimmed().toUtf8(), salt, iterations,
                                            kPinHashBytes);
}

// Takes as long whatever bytes differ, so the time says nothing about the hash.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (qsizetype i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

bool isLegacyPinHash(const QString& stored) {
  static const QRegularExpression sha256Hex(QStringLiteral("^[0-9a-f]{64}$"));
  return sha256Hex.match(stored).hasMatch();
}

bool saltedPinMatches(const QString& pin, const QString& stored) {
  const QStringList parts = stored.split(QLatin1Char('$'));
  if (parts.size() != 4 || parts[0] != kPinHashScheme) return false;
  bool readable = false;
  const int iterations = parts[1].toInt(&readable);
  // A bound on the work, so a planted value cannot stall the register.
  if (!readable || iterations < 1 || iterations > 10 * kStaffPinIterations) return false;
  const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
  const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
  // An empty text, which marks a member without a login, has already failed the test for four
  // parts; here a missing salt or a hash that is not 32 bytes fails before the slow derivation.
  if (salt.isEmpty() || expected.size() != kPinHashBytes) return false;
  return sameBytes(derivePinKey(pin, salt, iterations), expected);
}

}  // namespace

bool isValidStaffPin(const QString& pin) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]{4,6}$"));
  return digits.match(pin.trimmed()).hasMatch();
}

QString hashStaffPin(const QString& pin) {
  std::array<quint32, kPinSaltBytes / sizeof(quint32)> words{};
  // Four 32-bit words from the system's generator make the 16 salt bytes, so two members with the
  // same PIN get different texts.
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  const QByteArray salt(reinterpret_cast<const char*>(words.data()), kPinSaltBytes);
  return QStringList{kPinHashScheme, QString::number(kStaffPinIterations), QString::fromLatin1(salt.toHex()),
                     QString::fromLatin1(derivePinKey(pin, salt, kStaffPinIterations).toHex())}
      .join(QLatin1Char('$'));
}

QString legacyStaffPinHash(const QString& pin) {
  const QString joined = QString::fromUtf8(build::kStaffPinPrefix) + QLatin1Char(':') + pin.trimmed();
  return QString::fromLatin1(QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool staffPinMatches(const QString& pin, const QString& stored) {
  // The two forms cannot be confused: the salted one contains dollar signs, which the 64 hex
  // digits never do.
  if (isLegacyPinHash(stored)) {
    return sameBytes(legacyStaffPinHash(pin).toLatin1(), stored.toLatin1());
  }
  return saltedPinMatches(pin, stored);
}

bool staffPinHashIsOutdated(const QString& stored) {
  if (isLegacyPinHash(stored)) return true;
  const QStringList parts = stored.split(QLatin1Char('$'));
  // A salted hash of 30000 rounds is outdated, one of 60000 or more is not. A count that is no
  // number reads as 0 and so counts as outdated, while an empty text has one part and does not.
  return parts.size() == 4 && parts[1].toInt() < kStaffPinIterations;
}

}  // namespace morvado
