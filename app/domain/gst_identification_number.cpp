/*
 * Validates a GSTIN by its form, state code and check character, and takes the shop's state from
 * it. Text is trimmed and put in upper case before it is judged, and null text fails as empty.
 */
#include "domain/gst_identification_number.h"

#include "domain/gst_state_codes.h"

#include <QRegularExpression>

namespace morvado {

namespace {

constexpr QStringView kAlphabet = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

QString judged(const std::optional<QString>& text) { return text.value_or(QString()).trimmed().toUpper(); }

}  // namespace

QChar gstinCheckCharacter(QStringView firstFourteen) {
  const qsizetype radix = kAlphabet.size();
  qsizetype sum = 0;
  for (qsizetype i = 0; i < firstFourteen.size() && i < 14; ++i) {
    // Every second character counts double, and the product's two base-36 digits are added: Z is
    // 35, doubled 70, which gives 1 + 34 = 35.
    const qsizetype value = kAlphabet.indexOf(firstFourteen[i]) * (i % 2 == 0 ? 1 : 2);
    sum += value / radix + value % radix;
  }
  return kAlphabet[(radix - sum % radix) % radix];
}

GstinFault gstinFault(const std::optional<QString>& text) {
  static const QRegularExpression form(
      QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{2}[A-Z0-9]{10}[0-9A-Z]Z[0-9A-Z]")));
  const QString gstin = judged(text);
  // The form comes first: it ensures the fifteen characters indexed below, each found in
  // kAlphabet.
  if (!form.match(gstin).hasMatch()) return GstinFault::form;
  if (!gstStateName(gstin.left(2))) return GstinFault::stateCode;
  if (gstin[14] != gstinCheckCharacter(QStringView(gstin).left(14))) return GstinFault::checkCharacter;
  return GstinFault::none;
}

bool isValidGstin(const std::optional<QString>& text) { return gstinFault(text) == GstinFault::none; }

std::optional<QString> stateCodeFromGstin(const std::optional<QString>& text) {
  if (!isValidGstin(text)) return std::nullopt;
  return text->trimmed().left(2);
}

std::optional<QString> shopStateCode(const std::optional<QString>& shopGstin,
                                     const std::optional<QString>& savedState) {
  // A valid GSTIN wins over the saved state, which counts only if its code is known.
  if (std::optional<QString> fromGstin = stateCodeFromGstin(shopGstin)) return fromGstin;
  if (savedState && gstStateName(*savedState)) return savedState;
  return std::nullopt;
}

}  // namespace morvado
