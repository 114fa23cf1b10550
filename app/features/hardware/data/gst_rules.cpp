/*
 * Checks GSTINs and derives tax details from them. Validation goes from form to state code to
 * check character, and the state lookup relies on that validation before it takes the prefix. The
 * state table serves both validation and the place-of-supply label, so a change to it affects
 * both.
 */
#include "features/hardware/data/gst_rules.h"

#include "core/utils/money.h"

#include <QRegularExpression>

#include <algorithm>

namespace morvado {

namespace {

// A character's position is its value in the checksum: "0" is 0, "A" is 10, "Z" is 35.
const QString kGstinAlphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");

bool isStateCode(const QString& code) {
  const auto& states = gstStateNames();
  return std::any_of(states.begin(), states.end(), [&code](const auto& state) { return state.first == code; });
}

// Luhn mod 36 over the first fourteen characters.
QChar gstinCheckCharacter(const QString& gstin) {
  int sum = 0;
  for (int i = 0; i < 14; ++i) {
    const int value = static_cast<int>(kGstinAlphabet.indexOf(gstin[i])) * (i % 2 == 0 ? 1 : 2);
    // Adds the two base-36 digits of the product: Z doubled is 70, which is 1 and 34, so 35.
    sum += value / 36 + value % 36;
  }
  // The outer modulo turns 36 into 0 when the sum is already a multiple. For 33ABCDE1234F1Z the
  // sum is 173, the remainder 29 and the check character 7.
  return kGstinAlphabet[(36 - sum % 36) % 36];
}

}  // namespace

const std::vector<std::pair<QString, QString>>& gstStateNames() {
  // Built on first use and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<std::pair<QString, QString>> states{
      {"01", "Jammu and Kashmir"},
      {"02", "Himachal Pradesh"},
      {"03", "Punjab"},
      {"04", "Chandigarh"},
      {"05", "Uttarakhand"},
      {"06", "Haryana"},
      {"07", "Delhi"},
      {"08", "Rajasthan"},
      {"09", "Uttar Pradesh"},
      {"10", "Bihar"},
      {"11", "Sikkim"},
      {"12", "Arunachal Pradesh"},
      {"13", "Nagaland"},
      {"14", "Manipur"},
      {"15", "Mizoram"},
      {"16", "Tripura"},
      {"17", "Meghalaya"},
      {"18", "Assam"},
      {"19", "West Bengal"},
      {"20", "Jharkhand"},
      {"21", "Odisha"},
      {"22", "Chhattisgarh"},
      {"23", "Madhya Pradesh"},
      {"24", "Gujarat"},
      {"26", "Dadra and Nagar Haveli and Daman and Diu"},
      {"27", "Maharashtra"},
      {"29", "Karnataka"},
      {"30", "Goa"},
      {"31", "Lakshadweep"},
      {"32", "Kerala"},
      {"33", "Tamil Nadu"},
      {"34", "Puducherry"},
      {"35", "Andaman and Nicobar Islands"},
      {"36", "Telangana"},
      {"37", "Andhra Pradesh"},
      {"38", "Ladakh"},
      {"97", "Other Territory"},
  };
  return states;
}

bool isValidGstin(const std::optional<QString>& text) {
  static const QRegularExpression kForm(QStringLiteral("^[0-9]{2}[A-Z0-9]{10}[0-9A-Z]Z[0-9A-Z]$"));
  const QString gstin = text.value_or(QString()).trimmed().toUpper();
  // Must come first: the steps below index fifteen characters and look them up in the alphabet. A
  // missing text becomes empty and fails here.
  if (!kForm.match(gstin).hasMatch()) return false;
  if (!isStateCode(gstin.left(2))) return false;
  return gstin[14] == gstinCheckCharacter(gstin);
}

std::optional<QString> stateCodeFromGstin(const std::optional<QString>& text) {
  if (!isValidGstin(text)) return std::nullopt;
  // A valid text always has a value, and its prefix is digits, so no upper-casing is needed.
  return text->trimmed().left(2);
}

QString placeOfSupplyLabel(const std::optional<QString>& code) {
  if (!code) return {};
  for (const auto& [stateCode, name] : gstStateNames()) {
    if (stateCode == *code) return stateCode + QLatin1Char('-') + name;
  }
  return {};
}

GstSplit splitGst(bool interState, double tax) {
  if (interState) return {.cgst = 0, .igst = tax, .sgst = 0};
  const double half = roundMoney(tax / 2);
  // Takes what CGST left over instead of rounding a second half: two rounded halves of 0.05 would
  // add up to 0.06.
  return {.cgst = half, .igst = 0, .sgst = roundMoney(tax - half)};
}

}  // namespace morvado
