#include "features/staff/data/staff_pin.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace morvado {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 60000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

QByteArray derive(const QString& pin, const QByteArray& salt, int iterations) {
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), salt, iterations, kHashBytes);
}

// Takes as long whatever bytes differ, so the time says nothing about the hash.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (qsizetype i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace

bool isValidStaffPin(const QString& pin) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]{4,8}$"));
  return digits.match(pin).hasMatch();
}

QString hashStaffPin(const QString& pin) {
  std::array<quint32, kSaltBytes / sizeof(quint32)> words{};
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  const QByteArray salt(reinterpret_cast<const char*>(words.data()), kSaltBytes);
  return QStringList{kScheme, QString::number(kIterations), QString::fromLatin1(salt.toHex()),
                     QString::fromLatin1(derive(pin, salt, kIterations).toHex())}
      .join(QLatin1Char('$'));
}

bool staffPinMatches(const QString& pin, const QString& stored) {
  const QStringList parts = stored.split(QLatin1Char('$'));
  if (parts.size() != 4 || parts[0] != kScheme) return false;
  bool readable = false;
  const int iterations = parts[1].toInt(&readable);
  // A bound on the work, so a planted value cannot stall the register.
  if (!readable || iterations < 1 || iterations > 10 * kIterations) return false;
  const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
  const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
  if (salt.isEmpty() || expected.size() != kHashBytes) return false;
  return sameBytes(derive(pin, salt, iterations), expected);
}

}  // namespace morvado
